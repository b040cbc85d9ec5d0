/*
 * Loads documents with shader stubs through JSONDeserializer and checks what became of their
 * "source" and "slots". A readable source gives the stub its metadata and parameter slots, and the
 * slot entries then find those slots by name. An unreadable one leaves the stub in the graph
 * without them, so each slot entry turns into an error of its own. LogCapture is set up ahead of
 * the loader in both tests because loading happens in the constructor.
 */
#include <gtest/gtest.h>

#include <string>

#include "LogCapture.h"
#include "document/JSONDeserializer.h"
#include "graph/ValueSlot.h"
#include "shaders/StubNode.h"

namespace {

// Null when the node is of another class, and also when there is no node to cast, so one check
// covers both.
template <class T>
std::shared_ptr<T> NodeAs(const JSONDeserializer& loader, int32_t id) {
    return std::dynamic_pointer_cast<T>(loader.FindNode(id));
}

// The stub's parameter slots exist after the first pass, so its own slot entries (a default, a
// connection to an earlier value and to a later stub) are applied in the second.
//
//   Float 1 ----------> tint.amount
//   Stub 3 "base" ----> tint.gain
//   default (1, .5, .25, 1) -> tint.color
TEST(StubPayload, SlotEntriesOfTheStubAreAppliedInTheSecondPass) {
    // Stub 2 connects to stub 3, which comes later in the list, so the connection cannot be made
    // while entry 2 is first read. The \r\n are JSON escapes that reach the stub as real line
    // ends.
    const std::string text = R"({"nodes": [
        {"node": "Float", "id": 1, "value": 0.25},
        {"node": "Stub", "id": 2, "name": "tint",
         "source": ":name \"tint\"\r\n:returns vec4\r\n:param vec4 color\r\n:param float amount\r\n:param float gain\r\nSHADER {\r\n  return color * amount * gain;\r\n}\r\n",
         "slots": {"color": {"default": {"x": 1, "y": 0.5, "z": 0.25, "w": 1}},
                   "amount": {"connect": 1, "default": 0.5},
                   "gain": {"connect": 3, "default": 2}}},
        {"node": "Stub", "id": 3, "source": ":name \"base\"\n:returns float\nSHADER { return 2.0; }\n"}
    ]})";
    LogCapture log;
    JSONDeserializer loader(text);
    EXPECT_EQ(log.Count(LogLevel::Error), 0u) << log.Dump();

    auto tint = NodeAs<StubNode>(loader, 2);
    auto base = NodeAs<StubNode>(loader, 3);
    ASSERT_TRUE(tint && base);
    ASSERT_NE(tint->GetMetadata(), nullptr);
    EXPECT_EQ(tint->GetMetadata()->name, "tint");
    // The body has plain \n line ends, while the source slot, checked at the end, keeps the \r\n
    // of the document.
    EXPECT_EQ(tint->GetMetadata()->body, "SHADER {\n  return color * amount * gain;\n}\n");
    EXPECT_EQ(tint->GetParamSlots().size(), 3u);

    auto* color = dynamic_cast<ValueSlot<ValueType::Vec4>*>(tint->FindSlot("color"));
    ASSERT_NE(color, nullptr);
    EXPECT_TRUE(color->IsDefault());
    // 1, 0.5 and 0.25 are exact in binary, so comparing with == is sound.
    const Vec4 value = *color->Get();
    EXPECT_TRUE(value.x == 1 && value.y == 0.5f && value.z == 0.25f && value.w == 1);

    auto* amount = dynamic_cast<ValueSlot<ValueType::Float>*>(tint->FindSlot("amount"));
    ASSERT_NE(amount, nullptr);
    EXPECT_EQ(amount->GetNode(), loader.FindNode(1));
    // A connection does not discard the default: the slot is fed by Float 1 and still holds 0.5 of
    // its own.
    EXPECT_EQ(*amount->GetDefault()->GetValue(), 0.5f);
    ASSERT_NE(tint->FindSlot("gain"), nullptr);
    EXPECT_EQ(tint->FindSlot("gain")->GetNode(), base);
    EXPECT_EQ(*tint->GetSourceSlot().Get(),
              ":name \"tint\"\r\n:returns vec4\r\n:param vec4 color\r\n:param float amount\r\n"
              ":param float gain\r\nSHADER {\r\n  return color * amount * gain;\r\n}\r\n");
}

// A "source" that cannot be read is reported once, naming the entry; the stub stays without
// text, metadata and parameter slots, so its slot entries name no slot. Loading goes on.
TEST(StubPayload, AnUnreadableSourceIsReportedAndSkipped) {
    struct Case {
        const char* name;
        // Carries its own trailing comma, since it is pasted right before "slots".
        const char* source;  // the member as written, or "" for none
        const char* error;
    };
    const Case cases[] = {
        {"missing", "", "Entry 0 (id 7): \"source\" is missing."},
        {"number", R"("source": 5,)", "Entry 0 (id 7): \"source\" is not a string."},
        {"array", R"("source": [":name \"x\""],)", "Entry 0 (id 7): \"source\" is not a string."},
        {"null", R"("source": null,)", "Entry 0 (id 7): \"source\" is not a string."},
        {"no name", R"("source": ":param float x\n",)",
         "[StubAnalyzer::FromText():7]: Shader stub has no name."},
        {"empty", R"("source": "",)", "[StubAnalyzer::FromText():7]: Shader stub has no name."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string text = std::string(R"({"nodes": [{"node": "Stub", "id": 7, )") +
                                 c.source + R"( "slots": {"x": {"default": 1}}},
            {"node": "Float", "id": 8, "value": 3}]})";
        LogCapture log;
        JSONDeserializer loader(text);
        EXPECT_EQ(log.CountContaining(LogLevel::Error, c.error), 1u) << log.Dump();
        // Holds even for "no name", whose source declares a parameter x: without a name there is
        // no metadata, and no slot is made from the parameter.
        EXPECT_EQ(log.CountContaining(LogLevel::Error, "No such slot: x"), 1u) << log.Dump();
        // The source error and the slot error, and nothing else.
        EXPECT_EQ(log.Count(LogLevel::Error), 2u) << log.Dump();

        auto stub = NodeAs<StubNode>(loader, 7);
        ASSERT_NE(stub, nullptr);
        EXPECT_EQ(stub->GetMetadata(), nullptr);
        EXPECT_TRUE(stub->GetParamSlots().empty());
        // The entry after the broken stub is still loaded.
        EXPECT_NE(NodeAs<StaticValueNode<ValueType::Float>>(loader, 8), nullptr);
    }
}

}  // namespace
