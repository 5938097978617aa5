#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>

#include "Common/Dll.h"
#include "Common/Variable.h"
#include "tests/common/Probe.h"

namespace {

bool ProbeMapped() {
  std::ifstream maps("/proc/self/maps");
  std::string line;
  while (std::getline(maps, line)) {
    if (line.size() >= 9 && line.compare(line.size() - 9, 9, "/probe.so") == 0) return true;
  }
  return false;
}

// The probe library, loaded from beside the test program, and the object it creates.
class ProbeFixture : public ::testing::Test {
 protected:
  void SetUp() override { Load(); }
  void TearDown() override { Unload(); }

  void Load() {
    dll = LoadDll("probe");
    ASSERT_NE(dll, nullptr) << GetDllError();
    void* create = nullptr;
    void* destroy = nullptr;
    ASSERT_TRUE(GetDllSymbol(&create, dll, "CreateProbe"));
    ASSERT_TRUE(GetDllSymbol(&destroy, dll, "DeleteProbe"));
    deleteProbe = reinterpret_cast<DeleteProbeFunc>(destroy);
    probe = reinterpret_cast<CreateProbeFunc>(create)();
    ASSERT_NE(probe, nullptr);
  }

  void Unload() {
    if (probe != nullptr) deleteProbe(probe);
    probe = nullptr;
    FreeDll(dll);
    dll = nullptr;
  }

  DllHandle dll = nullptr;
  DeleteProbeFunc deleteProbe = nullptr;
  TesIProbe* probe = nullptr;
};

TEST_F(ProbeFixture, KeepsItsOwnCopyOfTheFoundationLibrary) {
  EXPECT_NE(probe->DllErrorBuffer(), GetDllError());
}

TEST_F(ProbeFixture, VariablesCrossBetweenProgramAndLibrary) {
  Variable* declared = probe->DeclaredVariable();
  EXPECT_STREQ(declared->name, "probe_declared");
  EXPECT_STREQ(declared->string, "5");
  EXPECT_EQ(declared->intValue, 5);

  // The program calls the library's code through the virtual operations, as the variable
  // system does, and reads the fields the library wrote.
  Variable* created = probe->NewVariable("probe_created", "2.5");
  EXPECT_STREQ(created->name, "probe_created");
  EXPECT_EQ(created->floatValue, 2.5f);
  EXPECT_EQ(created->intValue, 2);
  created->SetFloat(3.5f);
  EXPECT_STREQ(created->string, "3.500000");
  EXPECT_EQ(created->intValue, 4);

  declared->Assign(*created);
  EXPECT_STREQ(declared->name, "probe_declared");
  EXPECT_STREQ(declared->string, "3.500000");
  EXPECT_NE(declared->string, created->string);
  EXPECT_EQ(declared->intValue, 4);

  Variable local("local", 1, 0, true);
  local.Assign(*declared);
  EXPECT_STREQ(local.string, "3.500000");
  EXPECT_EQ(local.floatValue, 3.5f);

  delete created;  // the library's deleting destructor frees the library's allocations
  declared->SetInt(5);
}

TEST_F(ProbeFixture, FreeDllUnloadsAndTheNextLoadStartsAfresh) {
  ASSERT_TRUE(ProbeMapped());
  EXPECT_EQ(probe->CreateCount(), 1);
  EXPECT_EQ(probe->StaticConstructions(), 1);
  probe->DeclaredVariable()->SetInt(99);

  Unload();
  EXPECT_FALSE(ProbeMapped());

  Load();
  EXPECT_EQ(probe->CreateCount(), 1);
  EXPECT_EQ(probe->StaticConstructions(), 1);
  EXPECT_EQ(probe->DeclaredVariable()->intValue, 5);
}

TEST(LoadDll, MissingLibraryGivesNullAndTheSystemText) {
  EXPECT_EQ(LoadDll("no_such_library"), nullptr);
  const char* text = GetDllError();
  EXPECT_NE(strstr(text, "no_such_library.so"), nullptr) << text;
  EXPECT_EQ(text[strlen(text) - 1], '\n');
}

TEST(LoadDll, NameThatDoesNotFitGivesNull) {
  // With the suffix and the terminator, 1020 characters fit exactly, 1021 do not. The
  // longest name is still refused by the system (no such file), so only null is seen here.
  EXPECT_EQ(LoadDll(std::string(1021, 'a').c_str()), nullptr);
  EXPECT_EQ(LoadDll(std::string(5000, 'a').c_str()), nullptr);
}

TEST(LoadDll, FreeingNullIsIgnored) { FreeDll(nullptr); }

TEST(GetDllSymbol, MissingSymbolStoresNull) {
  DllHandle dll = LoadDll("probe");
  ASSERT_NE(dll, nullptr) << GetDllError();
  void* address = &address;
  EXPECT_FALSE(GetDllSymbol(&address, dll, "NoSuchFunction"));
  EXPECT_EQ(address, nullptr);
  // The library's own copies of the foundation functions are not exported.
  address = &address;
  EXPECT_FALSE(GetDllSymbol(&address, dll, "_Z11GetDllErrorv"));
  EXPECT_EQ(address, nullptr);
  EXPECT_TRUE(GetDllSymbol(&address, dll, "CreateProbe"));
  EXPECT_NE(address, nullptr);
  FreeDll(dll);
}

TEST(GetDllSymbol, NullHandleFindsNothing) {
  void* address = &address;
  EXPECT_FALSE(GetDllSymbol(&address, nullptr, "malloc"));
  EXPECT_EQ(address, nullptr);
}

}  // namespace
