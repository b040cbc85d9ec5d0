/*
 * Checks how a StubNode turns its source text into metadata and slots, and how StubLibrary keeps
 * such nodes under a key. Most tests build a stub with MakeStub(), connect value nodes to its
 * parameter slots, change the text through SetText(), and then look at which slots, connections
 * and metadata survived. A ProbeNode placed above the stub counts the messages that reach a
 * dependant. The library tests rely on one current library for the whole program, so each of them
 * must leave none behind when it ends.
 */
#include "shaders/StubNode.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "LogCapture.h"
#include "ProbeNode.h"
#include "StubGraphs.h"
#include "graph/NodeRegistry.h"
#include "shaders/ValueStubSlot.h"

namespace {

// The order of the parameters matters to the tests: params[0] is taken to be "tint".
const char* const kColorStub = ":name \"color\"\r\n:param vec3 tint\r\n:param float gain\r\n";

// Edits the node that the source slot holds by default, not the stub itself, so the change has to
// reach the stub through the graph. The tests read slots and metadata straight afterwards, with no
// further step to apply the text.
void SetText(StubNode& stub, const std::string& text) {
    stub.GetSourceSlot().GetDefault()->SetValue(text);
}

// The node a stub's parameter slot holds, found by the parameter's name.
NodePtr HeldBy(const StubNode& stub, const std::string& param) {
    // Null means either no such slot or a slot without a direct node, so comparing the result with
    // a node checks both at once.
    Slot* slot = stub.FindSlot(param);
    return slot != nullptr ? slot->GetDirectNode() : nullptr;
}

TEST(StubNode, IsRegisteredAsStub) {
    const NodeClass* descriptor = GetRegistry().FindByName("Stub");
    ASSERT_NE(descriptor, nullptr);
    const NodePtr node = descriptor->Create();
    // Create() hands back a general NodePtr, so the cast is what proves that the registered class
    // builds a StubNode.
    EXPECT_NE(dynamic_cast<StubNode*>(node.get()), nullptr);
}

TEST(StubNode, StartsWithoutMetadataAndWithANamedSourceSlot) {
    auto stub = std::make_shared<StubNode>();
    EXPECT_EQ(stub->GetMetadata(), nullptr);
    // As long as there is no metadata the source slot can be found by name; the next test checks
    // that a good text ends this.
    EXPECT_EQ(stub->FindSlot("Source"), &stub->GetSourceSlot());
    EXPECT_EQ(*stub->GetSourceSlot().Get(), "");
}

TEST(StubNode, GrowsOneSlotPerParameterAndDropsTheSourceName) {
    auto stub = MakeStub(
        ":name \"s\"\n:param vec2 offset\n:param mat4 bones\n"
        ":param sampler2D albedo\n:param vec4 color\n");
    ASSERT_TRUE(stub->GetMetadata());
    // Only the lookup by name goes away. GetSourceSlot() still reaches the slot, which is how
    // SetText() can edit a stub that already has metadata.
    EXPECT_EQ(stub->FindSlot("Source"), nullptr);
    const auto& slots = stub->GetParamSlots();
    // One entry per parameter, with or without a slot, so indexes match the order of declaration.
    ASSERT_EQ(slots.size(), 4u);
    EXPECT_NE(dynamic_cast<ValueStubSlot<ValueType::Vec2>*>(slots[0].slot.get()), nullptr);
    EXPECT_EQ(slots[1].slot, nullptr);  // a matrix parameter gets no slot
    EXPECT_EQ(stub->FindSlot("bones"), nullptr);
    // A texture parameter gets a plain value slot, which is why the next test expects it to refuse
    // a stub.
    EXPECT_NE(dynamic_cast<ValueSlot<ValueType::Texture>*>(slots[2].slot.get()), nullptr);
    EXPECT_EQ(stub->FindSlot("color"), slots[3].slot.get());
    // The slot is named by the parameter's own shared string.
    EXPECT_EQ(slots[3].slot->GetNameObject(), slots[3].param->name);
    // Four parameters less the matrix give three, so the source slot is not counted here either.
    EXPECT_EQ(stub->GetDependencySlots().size(), 3u);
    for (const auto& entry : slots) {
        if (entry.slot) {
            EXPECT_TRUE(entry.slot->IsDefault());
        }
    }
}

TEST(StubNode, SlotsTakeStubsAndValuesOfTheirTypeButNoGhost) {
    auto stub = MakeStub(":name \"s\"\n:param float amount\n:param sampler2D albedo\n");
    Slot* amount = stub->FindSlot("amount");
    Slot* albedo = stub->FindSlot("albedo");
    ASSERT_TRUE(amount && albedo);
    auto other = MakeStub(":name \"other\"\n:returns float\n");
    auto floatValue = MakeValueNode<ValueType::Float>(1.0f);
    auto ghost = std::make_shared<StandInNode>();
    ghost->target = floatValue;

    EXPECT_TRUE(amount->Accepts(other));
    EXPECT_TRUE(amount->Accepts(floatValue));
    EXPECT_FALSE(amount->Accepts(MakeValueNode<ValueType::Vec2>(Vec2{})));
    EXPECT_FALSE(amount->Accepts(ghost));
    EXPECT_FALSE(amount->Accepts(nullptr));
    EXPECT_FALSE(albedo->Accepts(other));
    // The node's value is a null texture and it is still accepted: the type of the node decides,
    // not what it holds.
    EXPECT_TRUE(albedo->Accepts(MakeValueNode<ValueType::Texture>(nullptr)));
}

TEST(StubNode, AnEditKeepsSlotsByNameAndTypeAndReplacesTheRest) {
    auto stub = MakeStub(kColorStub);
    auto tint = MakeValueNode<ValueType::Vec3>(Vec3{1, 0, 0});
    auto gain = MakeValueNode<ValueType::Float>(2.0f);
    ASSERT_TRUE(ConnectParam(*stub, "tint", tint));
    ASSERT_TRUE(ConnectParam(*stub, "gain", gain));
    // Kept as a bare address to show later that the very same slot object survived the edit, not
    // an equal new one.
    Slot* tintSlot = stub->FindSlot("tint");

    // "tint" keeps its name and type, "gain" becomes a vec4, "extra" is new.
    SetText(*stub, ":name \"color\"\r\n:param vec4 gain\r\n:param vec3 tint\r\n:param float extra");
    EXPECT_EQ(stub->FindSlot("tint"), tintSlot);
    EXPECT_EQ(HeldBy(*stub, "tint"), tint);
    // Exactly one: the kept slot must not have been connected a second time.
    EXPECT_EQ(tint->GetDependants().size(), 1u);
    EXPECT_TRUE(gain->GetDependants().empty());  // the old slot is gone with its connection
    // The name matches the old slot but the type went from float to vec4, so the slot is new and
    // the old float node is not carried over.
    auto* newGain = dynamic_cast<ValueStubSlot<ValueType::Vec4>*>(stub->FindSlot("gain"));
    ASSERT_NE(newGain, nullptr);
    EXPECT_TRUE(newGain->IsDefault());
    ASSERT_NE(stub->FindSlot("extra"), nullptr);
    EXPECT_TRUE(stub->FindSlot("extra")->IsDefault());
    // Registered in the new declaration order.
    ASSERT_EQ(stub->GetDependencySlots().size(), 3u);
    EXPECT_EQ(stub->GetDependencySlots()[0], newGain);
    // The same "tint" slot moved from index 0 to 1, because the new text declares it after "gain".
    EXPECT_EQ(stub->GetDependencySlots()[1], tintSlot);

    SetText(*stub, ":name \"color\"\r\n:param float extra");
    EXPECT_EQ(stub->FindSlot("tint"), nullptr);
    // Dropping a parameter also has to disconnect its slot, or the value node would keep a
    // dependant that is gone.
    EXPECT_TRUE(tint->GetDependants().empty());
}

TEST(StubNode, ATextWithoutNameKeepsTheLastGoodState) {
    auto stub = MakeStub(kColorStub);
    auto tint = MakeValueNode<ValueType::Vec3>(Vec3{1, 0, 0});
    ASSERT_TRUE(ConnectParam(*stub, "tint", tint));
    const auto metadata = stub->GetMetadata();
    // Starts after the good text was analysed, so the single error counted below belongs to the
    // edit.
    LogCapture capture;
    SetText(*stub, ":param vec4 other\r\n");
    EXPECT_EQ(capture.CountContaining(LogLevel::Error, "Shader stub has no name."), 1u);
    // Compares pointers: the old metadata object itself stays in place.
    EXPECT_EQ(stub->GetMetadata(), metadata);
    EXPECT_EQ(HeldBy(*stub, "tint"), tint);
    EXPECT_EQ(stub->FindSlot("other"), nullptr);
}

TEST(StubNode, ReportsStructureAsValueChangedAndInputValuesAsOutputChanged) {
    auto stub = MakeStub(kColorStub);
    auto pass = ProbeNode::Make("pass");
    pass->reactsToChanges = false;
    // The probe depends on the stub, so it receives what the stub passes up from its own inputs.
    pass->AddSlot("stub").Connect(stub);
    auto gain = MakeValueNode<ValueType::Float>(1.0f);
    auto source = MakeStub(":name \"source\"\n:returns vec3\n");
    ASSERT_TRUE(ConnectParam(*stub, "gain", gain));
    ASSERT_TRUE(ConnectParam(*stub, "tint", source));
    // Cleared before each step so that the counts cover only the change that follows.
    pass->received.clear();

    gain->SetValue(3.0f);
    EXPECT_EQ(pass->CountReceived(MessageType::OutputChanged), 1u);
    EXPECT_EQ(pass->CountReceived(MessageType::ValueChanged), 0u);

    pass->received.clear();
    // Name and return type stay the same and only a comment is added, yet a change of a connected
    // stub's text counts as structure.
    SetText(*source, ":name \"source\"\n:returns vec3\n// edited\n");
    EXPECT_EQ(pass->CountReceived(MessageType::ValueChanged), 1u);

    pass->received.clear();
    SetText(*stub, ":name \"color\"\n:param vec3 tint\n");
    // The edit also removes the connected "gain" slot, and the test leaves open how many messages
    // that takes, as long as none is an OutputChanged.
    EXPECT_GE(pass->CountReceived(MessageType::ValueChanged), 1u);
    EXPECT_EQ(pass->CountReceived(MessageType::OutputChanged), 0u);
}

TEST(StubNode, GivesItsNameToItsTextNode) {
    auto stub = MakeStub(kColorStub);
    stub->SetName("Color stub");
    EXPECT_EQ(stub->GetSourceSlot().GetDefault()->GetName(), "Color stub");
}

TEST(StubNode, CloneCopiesTextAndStubName) {
    auto original = MakeStub(kColorStub);
    auto copy = std::make_shared<StubNode>();
    copy->CloneFrom(original);
    EXPECT_EQ(*copy->GetSourceSlot().Get(), kColorStub);
    EXPECT_EQ(copy->GetName(), "color");
    ASSERT_TRUE(copy->GetMetadata());
    // The copy must own separate metadata and, below, separate slots, so that editing one stub
    // leaves the other alone.
    EXPECT_NE(copy->GetMetadata(), original->GetMetadata());
    EXPECT_NE(copy->FindSlot("tint"), nullptr);
    EXPECT_NE(copy->FindSlot("tint"), original->FindSlot("tint"));

    copy->CloneFrom(MakeValueNode<ValueType::Float>(1.0f));  // not a stub: nothing happens
    EXPECT_EQ(*copy->GetSourceSlot().Get(), kColorStub);
}

TEST(StubNode, LooksUpTheSlotOfItsOwnParametersOnly) {
    auto stub = MakeStub(kColorStub);
    // Refers into the metadata that the stub holds, so the text must not change while this
    // reference is in use.
    const StubParam& tint = stub->GetMetadata()->params[0];
    EXPECT_EQ(stub->GetParamSlot(tint), stub->FindSlot("tint"));
    // Has the same type and even the same shared name as "tint" but is another object. The lookup
    // must still throw, so equal contents are not enough.
    const StubParam foreign{ValueType::Vec3, tint.name};
    EXPECT_THROW(stub->GetParamSlot(foreign), std::out_of_range);
}

TEST(StubLibrary, AddsAndAnalysesStubsByName) {
    StubLibrary library;
    EXPECT_EQ(StubLibrary::TryGet(), &library);
    // The library's key and the name inside the text are independent: here "postprocess/blur" and
    // "blur".
    library.AddStub("postprocess/blur", ":name \"blur\"\n:param float radius\n");
    const std::shared_ptr<StubNode> stub = library.GetStub("postprocess/blur");
    ASSERT_TRUE(stub->GetMetadata());
    EXPECT_EQ(stub->GetMetadata()->name, "blur");
    EXPECT_EQ(library.FindStub("postprocess/blur"), stub);
    EXPECT_EQ(library.FindStub("postprocess/Blur"), nullptr);
    // A missing key makes GetStub() throw, while FindStub() above returns null. Keys are
    // case-sensitive in that lookup.
    EXPECT_THROW(library.GetStub("missing"), std::out_of_range);
}

TEST(StubLibrary, ANewTextReanalysesTheSameNode) {
    StubLibrary library;
    library.AddStub("s", kColorStub);
    const std::shared_ptr<StubNode> stub = library.GetStub("s");
    auto pass = ProbeNode::Make("pass");
    pass->AddSlot("stub").Connect(stub);
    const auto metadata = stub->GetMetadata();

    library.AddStub("s", kColorStub);
    EXPECT_EQ(stub->GetMetadata(), metadata);  // same text: not analysed again

    library.AddStub("s", ":name \"color2\"\n");
    // The node is reused for the new text, which is what keeps the connection from the pass valid.
    EXPECT_EQ(library.GetStub("s"), stub);
    EXPECT_EQ(stub->GetMetadata()->name, "color2");
    EXPECT_EQ(pass->FindSlot("stub")->GetDirectNode(), stub);
}

TEST(StubLibrary, LetsGoOfItsDependantsWhenDestroyed) {
    auto pass = ProbeNode::Make("pass");
    // The slot belongs to the pass, which outlives the library in the inner block, so it can be
    // examined after the library is gone.
    Slot& slot = pass->AddSlot("uber", SlotFlags::Named | SlotFlags::Listed);
    {
        StubLibrary library;
        library.AddStub("uber", ":name \"uber\"\n");
        slot.Connect(library.GetStub("uber"));
        ASSERT_NE(slot.GetDirectNode(), nullptr);
    }
    EXPECT_EQ(slot.GetDirectNode(), nullptr);
}

TEST(StubLibrary, TheLibraryMadeLastIsCurrent) {
    // Fails if an earlier test left a library alive.
    EXPECT_EQ(StubLibrary::TryGet(), nullptr);
    auto outer = std::make_unique<StubLibrary>();
    auto inner = std::make_unique<StubLibrary>();
    EXPECT_EQ(StubLibrary::TryGet(), inner.get());
    // The outer library is not the current one, so its end must not clear or change the current
    // pointer.
    outer.reset();  // destroyed out of order
    EXPECT_EQ(StubLibrary::TryGet(), inner.get());
    inner.reset();
    // With both gone the result must be null, not the address of the outer library that was
    // current before.
    EXPECT_EQ(StubLibrary::TryGet(), nullptr);
}

}  // namespace
