/*
 * Lays out a mask's attributes once, in the constructor, and records where each landed so that
 * Find needs no search.
 */
#include "gl/VertexFormat.h"

VertexFormat::VertexFormat(int32_t requested) : mask(requested & kMaskBits) {
    lookup.fill(-1);
    for (int32_t bit = 0; bit < kSemanticCount; ++bit) {
        if ((mask & (1 << bit)) == 0) {
            continue;
        }
        const auto semantic = static_cast<VertexSemantic>(bit);
        const int32_t size = GetFloatLayout(ValueTypeOf(semantic)).bytes;
        lookup[bit] = static_cast<int32_t>(attributes.size());
        // The stride so far is this attribute's offset: mask 5 puts the normal one Vec3 in, right
        // after the position.
        attributes.push_back(Attribute{semantic, size, stride});
        stride += size;
    }
}

int32_t VertexFormat::StrideOf(int32_t mask) {
    return VertexFormat(mask).GetStride();
}

ValueType VertexFormat::ValueTypeOf(VertexSemantic semantic) {
    return semantic == VertexSemantic::TexCoord ? ValueType::Vec2 : ValueType::Vec3;
}

const VertexFormat::Attribute* VertexFormat::Find(VertexSemantic semantic) const {
    const auto bit = static_cast<int32_t>(semantic);
    // Unknown is 5, past the four lookup entries, so the range tests must precede the read.
    if (bit < 0 || bit >= kSemanticCount || lookup[bit] < 0) {
        return nullptr;
    }
    return &attributes[lookup[bit]];
}
