#pragma once

#include <cstddef>
#include <cstdint>

// A cursor over a span of bytes read from outside: a file, a pack entry, a lump of a map.
// Every load is fixed-width little-endian and fails, leaving the cursor where it was and the
// output untouched, when fewer bytes remain than it needs; nothing is ever read past the
// span's end. Sub-spans give the lumps and chunks of a file a reader of their own.
class ByteReader
{
public:
    ByteReader() = default;
    ByteReader(const void* data, size_t size);

    const uint8_t* Data() const { return data; }
    size_t Size() const { return size; }
    size_t Offset() const { return offset; }
    size_t Remaining() const { return size - offset; }
    const uint8_t* Cursor() const { return data + offset; }

    // Moves the cursor to an absolute offset; fails past the end (the end itself is allowed).
    bool Seek(size_t to);
    bool Skip(size_t count);

    bool ReadU8(uint8_t& out);
    bool ReadU16(uint16_t& out);
    bool ReadU32(uint32_t& out);
    bool ReadS8(int8_t& out);
    bool ReadS16(int16_t& out);
    bool ReadS32(int32_t& out);
    bool ReadFloat(float& out);
    bool ReadBytes(void* out, size_t count);

    // True when count items of itemSize bytes each fit in what remains (no overflow).
    bool Fits(size_t count, size_t itemSize) const;

    // A reader over [from, from + length) of this span, cursor at its start. Fails when the
    // range does not lie inside the span; the cursor of this reader does not move.
    bool Sub(size_t from, size_t length, ByteReader& out) const;
    // The next length bytes as a reader of their own; this cursor moves past them.
    bool Take(size_t length, ByteReader& out);

    // Loads from a raw position that the caller has already checked.
    static uint16_t LoadU16(const uint8_t* p);
    static uint32_t LoadU32(const uint8_t* p);

private:
    const uint8_t* data = nullptr;
    size_t size = 0;
    size_t offset = 0;
};
