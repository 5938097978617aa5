#pragma once

#include <cstdint>
#include <cstdio>

// One member of a pack, as its central directory lists it.
struct PackEntry {
  char name[1024];  // stored name with slashes ("maps/a.bsp"), always terminated
  uint32_t localHeaderOffset;
  uint32_t size;  // uncompressed size
};

// One pack file read at start-up: a ZIP layout whose end record and central directory
// entries carry signatures of their own.
struct Pack {
  char* path;  // owned copy of the path the pack was opened with
  int count;   // valid entries
  PackEntry* entries;
  Pack* next;  // the pack read before this one
};

const uint32_t kPackEndSignature = 0x19051979;
const uint32_t kPackDirectorySignature = 0x01011971;

// Reads the central directory of the pack open in fp. Null, after "Corrupted file %s\n" with
// displayName, when the file does not end in the end record; a damaged directory entry
// reports the same and ends the entry table before it. Entries whose names do not fit their
// field are skipped with a message.
Pack* ReadPack(FILE* fp, const char* path, const char* displayName);

// Frees a pack with its path and entries; null is ignored.
void FreePack(Pack* pack);

// Decompresses the entry whose local header fp stands at. Returns a zero-filled buffer of the
// local header's uncompressed size plus one byte holding the entry's bytes (free with free()),
// and that size in *localSize when it is not null. Null when the entry is encrypted, its
// method unsupported, its data damaged or cut, or its sizes impossible for the file.
uint8_t* ExtractPackEntry(FILE* fp, uint32_t* localSize = nullptr);
