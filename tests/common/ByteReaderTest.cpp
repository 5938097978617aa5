/*
 * Checks a bounds-checked cursor over a byte span. A load that fits moves the cursor and fills its
 * output; one that does not returns false and changes neither. Seek and Skip move the cursor, Sub
 * cuts a child span by absolute offset without moving the parent, and Take cuts one at the cursor
 * and steps over it.
 */
#include "Common/ByteReader.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Bytes 4 to 7 are the little-endian form of 0xbf800000, which is -1.0f, and the last byte is -1
// when read as signed.
const uint8_t kBytes[] = {0x01, 0x02, 0x03, 0x04, 0x00, 0x00, 0x80, 0xbf, 0xff};

TEST(ByteReader, LoadsAreLittleEndianAndAdvance)
{
    ByteReader r(kBytes, sizeof kBytes);
    uint16_t u16 = 0;
    uint32_t u32 = 0;
    ASSERT_TRUE(r.ReadU16(u16));
    EXPECT_EQ(0x0201u, u16);
    // Going back lets the 32-bit load reread the same bytes; 4 + 4 + 1 then consumes all nine.
    ASSERT_TRUE(r.Seek(0));
    ASSERT_TRUE(r.ReadU32(u32));
    EXPECT_EQ(0x04030201u, u32);
    float f = 0;
    ASSERT_TRUE(r.ReadFloat(f));
    EXPECT_EQ(-1.0f, f);
    int8_t s8 = 0;
    ASSERT_TRUE(r.ReadS8(s8));
    EXPECT_EQ(-1, s8);
    EXPECT_EQ(0u, r.Remaining());
}

// Each load at the very end of the span fails, keeps the cursor and leaves its output alone.
TEST(ByteReader, LoadsPastTheEndFailWithoutMoving)
{
    ByteReader r(kBytes, 3);
    ASSERT_TRUE(r.Skip(1));
    uint32_t u32 = 77;
    EXPECT_FALSE(r.ReadU32(u32));
    EXPECT_EQ(77u, u32);
    EXPECT_EQ(1u, r.Offset());
    int32_t s32 = 5;
    EXPECT_FALSE(r.ReadS32(s32));
    float f = 2;
    EXPECT_FALSE(r.ReadFloat(f));
    EXPECT_EQ(2.0f, f);
    uint8_t buf[4] = {};
    EXPECT_FALSE(r.ReadBytes(buf, 3));
    EXPECT_TRUE(r.ReadBytes(buf, 2));
    uint8_t u8 = 9;
    EXPECT_FALSE(r.ReadU8(u8));
    EXPECT_EQ(9, u8);
    EXPECT_FALSE(r.Skip(1));
    EXPECT_FALSE(r.Seek(4));
    EXPECT_TRUE(r.Seek(3));
}

TEST(ByteReader, SubSpansStayInside)
{
    ByteReader r(kBytes, sizeof kBytes);
    ByteReader lump;
    ASSERT_TRUE(r.Sub(2, 4, lump));
    EXPECT_EQ(4u, lump.Size());
    uint32_t u32 = 0;
    ASSERT_TRUE(lump.ReadU32(u32));
    EXPECT_EQ(0x00000403u, u32);
    EXPECT_FALSE(lump.ReadU8(*reinterpret_cast<uint8_t*>(&u32)));

    struct Range { size_t from, length; bool ok; };
    // The SIZE_MAX rows catch a check that adds first: 4 + SIZE_MAX wraps to 3, which would seem
    // to fit.
    const Range ranges[] = {
        {0, sizeof kBytes, true}, {sizeof kBytes, 0, true}, {sizeof kBytes + 1, 0, false},
        {1, sizeof kBytes, false}, {4, SIZE_MAX, false}, {SIZE_MAX, 2, false},
    };
    for (const Range& range : ranges) {
        ByteReader out;
        EXPECT_EQ(range.ok, r.Sub(range.from, range.length, out)) << range.from << "+" << range.length;
    }
    EXPECT_EQ(0u, r.Offset());

    ByteReader chunk;
    ASSERT_TRUE(r.Take(3, chunk));
    EXPECT_EQ(3u, r.Offset());
    EXPECT_FALSE(r.Take(7, chunk));
    EXPECT_EQ(3u, r.Offset());
}

TEST(ByteReader, FitsGuardsCountTimesSizeOverflow)
{
    ByteReader r(kBytes, 8);
    EXPECT_TRUE(r.Fits(2, 4));
    EXPECT_FALSE(r.Fits(3, 4));
    // The product wraps to 2, which a plain multiplication would accept against 8 bytes.
    EXPECT_FALSE(r.Fits(SIZE_MAX / 2 + 2, 2));
    EXPECT_TRUE(r.Fits(1000, 0));
}

TEST(ByteReader, NullSpanIsEmpty)
{
    ByteReader r(nullptr, 100);
    EXPECT_EQ(0u, r.Size());
    uint8_t u8;
    EXPECT_FALSE(r.ReadU8(u8));
}

} // namespace
