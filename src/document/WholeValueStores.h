#pragma once

#include <emmintrin.h>
#include <rapidjson/document.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

// Names the one GenericDocument below; never a document's stack allocator.
struct WholeValueStores;

namespace rapidjson {

// Builds values with one 16-byte store each, the same bytes RapidJSON's own constructors and
// setters leave. Those write a value in parts (its zeroed bytes, its number or count, then its
// 2 bytes of type flags) and a long string, object or array then reads the flags back with the
// 48-bit pointer they share 8 bytes with. A load that only partly overlaps stores still on their
// way cannot take its bytes from them and waits until they reach the cache: a store-forwarding
// stall, for that read-back, for an object's members copied wide just after they were made, and
// for a string's chars copied just after the reader decoded them one at a time.
//
// Every GenericValue befriends every GenericDocument: this specialization, which nothing uses
// as a document, is how the stores reach the value's layout and flags. Valid only for values
// made in a MemoryPoolAllocator, which frees nothing, so nothing is lost by overwriting one.
template <>
class GenericDocument<UTF8<>, MemoryPoolAllocator<>, WholeValueStores> {
public:
    using ValueType = GenericValue<UTF8<>, MemoryPoolAllocator<>>;
    using Member = ValueType::Member;

    // `to` becomes a copy of the chars, made in `pool` when too long to sit inside the value.
    // The chars are read one at a time, as the reader has just written them.
    static void String(ValueType& to, const char* chars, SizeType length,
                       MemoryPoolAllocator<>& pool) {
        if (ValueType::ShortString::Usable(length)) {
            InlineString(to, chars, length);
        } else {
            CopiedString(to, chars, length, pool);
        }
    }

    // `to` becomes `value` as the library's constructor for its type makes it (bool, the
    // integers, double).
    template <class Scalar>
    static void Number(ValueType& to, Scalar value) {
        // Read field by field, each from the one store that wrote it (if it is not kept in
        // registers anyway).
        const ValueType made(value);
        WithFlags(to, made.data_.n.u64, made.data_.f.flags);
    }

    static void Null(ValueType& to) { WithFlags(to, 0, ValueType::kNullFlag); }

    // `to` becomes an object of copies of the members, in `pool`; the members were all made
    // by these stores.
    static void Object(ValueType& to, const Member* members, SizeType count,
                       MemoryPoolAllocator<>& pool) {
        void* copy = CopyOf(members, count, pool);
        WithFlags(to, SizeAndCapacity(count), ValueType::kObjectFlag, copy);
    }

    // `to` becomes an array of copies of the elements, in `pool`; likewise made by these stores.
    static void Array(ValueType& to, const ValueType* elements, SizeType count,
                      MemoryPoolAllocator<>& pool) {
        void* copy = CopyOf(elements, count, pool);
        WithFlags(to, SizeAndCapacity(count), ValueType::kArrayFlag, copy);
    }

private:
    static_assert(RAPIDJSON_48BITPOINTER_OPTIMIZATION && RAPIDJSON_ENDIAN == RAPIDJSON_LITTLEENDIAN,
                  "the stores write the layout of 48-bit pointers on a little-endian machine");
    static_assert(sizeof(ValueType) == 16 && sizeof(Member) == 32 &&
                      offsetof(ValueType::Flag, flags) == 14 &&
                      offsetof(ValueType::String, str) == 8 &&
                      offsetof(ValueType::ObjectData, members) == 8 &&
                      offsetof(ValueType::ArrayData, elements) == 8 &&
                      ValueType::ShortString::LenPos == 13,
                  "a count, length or number in the low 8 bytes, pointer and flags in the high 8");
    static_assert(!MemoryPoolAllocator<>::kNeedFree, "an overwritten value must own nothing");

    // Chars in the low 13 bytes, zero after them, then what the library keeps in byte 13 (the
    // room left, so that a string of 13 ends in a zero there) and the flags.
    static void InlineString(ValueType& to, const char* chars, SizeType length) {
        uint64_t low = 0;
        uint64_t high = 0;
        for (SizeType i = 0; i < length; ++i) {
            const uint64_t byte = static_cast<unsigned char>(chars[i]);
            if (i < 8) {
                low |= byte << (8 * i);
            } else {
                high |= byte << (8 * (i - 8));
            }
        }
        high |= uint64_t{ValueType::ShortString::MaxSize - length} << (8 * (13 - 8));
        Store(to, low, high | uint64_t{ValueType::kShortStringFlag} << 48);
    }

    static void CopiedString(ValueType& to, const char* chars, SizeType length,
                             MemoryPoolAllocator<>& pool) {
        auto* copy = static_cast<char*>(pool.Malloc(length + 1));
        std::memcpy(copy, chars, length);
        copy[length] = '\0';
        WithFlags(to, length, ValueType::kCopyStringFlag, copy);
    }

    static uint64_t SizeAndCapacity(SizeType count) { return count | uint64_t{count} << 32; }

    // Copies in 16-byte moves, each reading what one store wrote.
    template <class Item>
    static void* CopyOf(const Item* items, SizeType count, MemoryPoolAllocator<>& pool) {
        if (count == 0) {
            return nullptr;
        }
        const size_t moves = count * sizeof(Item) / 16;
        auto* copy = static_cast<__m128i*>(pool.Malloc(moves * 16));
        const auto* from = reinterpret_cast<const __m128i*>(items);
        for (size_t i = 0; i < moves; ++i) {
            _mm_storeu_si128(copy + i, _mm_loadu_si128(from + i));
        }
        return copy;
    }

    static void WithFlags(ValueType& to, uint64_t low, uint16_t flags,
                          const void* pointer = nullptr) {
        Store(to, low, reinterpret_cast<uintptr_t>(pointer) | uint64_t{flags} << 48);
    }

    static void Store(ValueType& to, uint64_t low, uint64_t high) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(&to.data_),
                         _mm_set_epi64x(static_cast<long long>(high), static_cast<long long>(low)));
    }
};

}  // namespace rapidjson

using PooledStores = rapidjson::GenericDocument<rapidjson::UTF8<>, rapidjson::MemoryPoolAllocator<>,
                                                WholeValueStores>;
// A document whose stack lies in a pool: EntryStream builds its elements with one. It makes its
// values through the stores above; Key (which calls String), StartObject and StartArray (whose
// placeholders the ends overwrite unread) stay the library's. Name the type only with this
// header included: a file that spelled it out without would build it with the library's members.
using PooledBuilder =
    rapidjson::GenericDocument<rapidjson::UTF8<>, rapidjson::MemoryPoolAllocator<>,
                               rapidjson::MemoryPoolAllocator<>>;

namespace rapidjson {

template <>
inline bool PooledBuilder::Null() {
    PooledStores::Null(*stack_.template Push<ValueType>());
    return true;
}

template <>
inline bool PooledBuilder::Bool(bool b) {
    PooledStores::Number(*stack_.template Push<ValueType>(), b);
    return true;
}

template <>
inline bool PooledBuilder::Int(int i) {
    PooledStores::Number(*stack_.template Push<ValueType>(), i);
    return true;
}

template <>
inline bool PooledBuilder::Uint(unsigned i) {
    PooledStores::Number(*stack_.template Push<ValueType>(), i);
    return true;
}

template <>
inline bool PooledBuilder::Int64(int64_t i) {
    PooledStores::Number(*stack_.template Push<ValueType>(), i);
    return true;
}

template <>
inline bool PooledBuilder::Uint64(uint64_t i) {
    PooledStores::Number(*stack_.template Push<ValueType>(), i);
    return true;
}

template <>
inline bool PooledBuilder::Double(double d) {
    PooledStores::Number(*stack_.template Push<ValueType>(), d);
    return true;
}

template <>
inline bool PooledBuilder::String(const Ch* str, SizeType length, bool copy) {
    if (!copy) {
        new (stack_.template Push<ValueType>()) ValueType(str, length);
        return true;
    }
    PooledStores::String(*stack_.template Push<ValueType>(), str, length, GetAllocator());
    return true;
}

template <>
inline bool PooledBuilder::EndObject(SizeType memberCount) {
    const Member* members = stack_.template Pop<Member>(memberCount);
    PooledStores::Object(*stack_.template Top<ValueType>(), members, memberCount, GetAllocator());
    return true;
}

template <>
inline bool PooledBuilder::EndArray(SizeType elementCount) {
    const ValueType* elements = stack_.template Pop<ValueType>(elementCount);
    PooledStores::Array(*stack_.template Top<ValueType>(), elements, elementCount, GetAllocator());
    return true;
}

}  // namespace rapidjson
