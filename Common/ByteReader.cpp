/*
 * Reads little-endian values from a span, checking the room left before touching a byte. The
 * signed and float reads go through the unsigned ones and reinterpret their bits. Sub cuts a
 * window without moving the cursor, and Take builds on it, then steps past the window. The checks
 * keep offset at or below size, so Remaining cannot wrap.
 */
#include "Common/ByteReader.h"

#include <cstring>

// Null data forces the size to 0, so a read of one or more bytes fails instead of dereferencing
// it.
ByteReader::ByteReader(const void* data, size_t size)
    : data(static_cast<const uint8_t*>(data)), size(data ? size : 0)
{
}

bool ByteReader::Seek(size_t to)
{
    if (to > size)
        return false;
    offset = to;
    return true;
}

bool ByteReader::Skip(size_t count)
{
    // Compared with what remains, because offset + count could wrap for a huge count.
    if (count > Remaining())
        return false;
    offset += count;
    return true;
}

uint16_t ByteReader::LoadU16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

uint32_t ByteReader::LoadU32(const uint8_t* p)
{
    // Each byte is widened to unsigned first; a top byte of 0x80 or more shifted as an int would
    // reach the sign bit.
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

bool ByteReader::ReadU8(uint8_t& out)
{
    if (Remaining() < 1)
        return false;
    out = data[offset++];
    return true;
}

bool ByteReader::ReadU16(uint16_t& out)
{
    if (Remaining() < 2)
        return false;
    out = LoadU16(data + offset);
    offset += 2;
    return true;
}

bool ByteReader::ReadU32(uint32_t& out)
{
    if (Remaining() < 4)
        return false;
    out = LoadU32(data + offset);
    offset += 4;
    return true;
}

bool ByteReader::ReadS8(int8_t& out)
{
    uint8_t u;
    if (!ReadU8(u))
        return false;
    out = static_cast<int8_t>(u);
    return true;
}

bool ByteReader::ReadS16(int16_t& out)
{
    uint16_t u;
    if (!ReadU16(u))
        return false;
    out = static_cast<int16_t>(u);
    return true;
}

bool ByteReader::ReadS32(int32_t& out)
{
    uint32_t u;
    if (!ReadU32(u))
        return false;
    out = static_cast<int32_t>(u);
    return true;
}

bool ByteReader::ReadFloat(float& out)
{
    uint32_t u;
    if (!ReadU32(u))
        return false;
    std::memcpy(&out, &u, sizeof out);
    return true;
}

bool ByteReader::ReadBytes(void* out, size_t count)
{
    if (count > Remaining())
        return false;
    if (count)
        std::memcpy(out, data + offset, count);
    offset += count;
    return true;
}

bool ByteReader::Fits(size_t count, size_t itemSize) const
{
    if (itemSize == 0)
        return true;
    // With 10 bytes left and 4-byte items, 10 / 4 is 2, so 2 items fit and 3 do not.
    return count <= Remaining() / itemSize;
}

bool ByteReader::Sub(size_t from, size_t length, ByteReader& out) const
{
    // from is tested first so that size - from cannot wrap.
    if (from > size || length > size - from)
        return false;
    out = ByteReader(data + from, length);
    return true;
}

bool ByteReader::Take(size_t length, ByteReader& out)
{
    if (!Sub(offset, length, out))
        return false;
    offset += length;
    return true;
}
