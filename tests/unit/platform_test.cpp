// Windows: how the caller's UTF-16 text is taken, where DLLs
// loaded by name come from, whose id names the log, and the stack canary.
#include <string.h>
#include <unistd.h>
#include <windows.h>

#include <string>

#include <gtest/gtest.h>

#include <prerr.h>
#include <prerror.h>

#include "platform/path_join.h"
#include "platform/platform.h"
#include "platform/stack_guard_win32.h"
#include "test_files.h"
#include "tracelog/trace_log.h"

// Arguments are UTF-8 inside, whatever the code page: a look-alike of a
// separator stays itself, only a lone surrogate is refused, and the limits
// count UTF-8 bytes.
TEST(ArgumentText, IsTakenAsUtf8Exactly)
{
    char out[kPathSize];

    EXPECT_EQ(TakeArgument(L"\u8868\uff3c\u2215\u00a5\\", out, sizeof out), 0);
    EXPECT_STREQ(out, "\xe8\xa1\xa8\xef\xbc\xbc\xe2\x88\x95\xc2\xa5\\");
    EXPECT_EQ(TakeArgument(L"a\xd800" L"b", out, sizeof out), PR_INVALID_ARGUMENT_ERROR);
    EXPECT_EQ(TakeArgument(std::wstring(129, L'\u00e9').c_str(), out, sizeof out), 0);
    EXPECT_EQ(TakeArgument(std::wstring(130, L'\u00e9').c_str(), out, sizeof out),
              PR_BUFFER_OVERFLOW_ERROR);
}

// Two or more separators alone begin a network path with no server: no
// folder. One alone is the current drive's root.
TEST(LogPath, SeparatorsAloneNameNoFolder)
{
    char out[kPathSize];

    for (const char *dir : {"\\\\", "//", "\\/", "/\\\\"})
        EXPECT_FALSE(JoinPath(dir, "Tralvinex1.log", out, sizeof out)) << dir;
    EXPECT_TRUE(JoinPath("\\", "Tralvinex1.log", out, sizeof out));
}

// The purge judges and deletes through one handle: a fresh log put in the
// old one's place between its look and its delete stays.
static PRBool OnlyTheLog(const char *name, const void *) { return strcmp(name, "Tralvinex1.log") == 0; }
static PRBool SwapThenCondemn(const LogFileFacts *, const void *rule)
{
    static bool swapped;
    const std::string &dir = *static_cast<const std::string *>(rule);

    if (swapped)
        return PR_FALSE;
    swapped = true;
    std::filesystem::rename(dir + "/Tralvinex1.log", dir + "/old.moved");
    WriteFileBytes(dir + "/Tralvinex1.log", "fresh");
    return PR_TRUE;
}

TEST(PurgeHandle, DeletesTheFileItJudgedNeverOneSwappedIn)
{
    TempDir dir;

    WriteFileBytes(dir / "Tralvinex1.log", "old");
    DeleteCondemnedFiles(dir.path.c_str(), OnlyTheLog, SwapThenCondemn, &dir.path);
    EXPECT_EQ(ReadFileBytes(dir / "Tralvinex1.log"), "fresh");
}

// A log that another program reads or appends to, sharing its deletion, is
// purged, as Windows allows.
static PRBool Condemn(const LogFileFacts *, const void *) { return PR_TRUE; }

TEST(PurgeHandle, DeletesALogAReaderHoldsSharingItsDeletion)
{
    TempDir dir;

    WriteFileBytes(dir / "Tralvinex1.log", "old");
    HANDLE reader = CreateFileW(std::filesystem::path(dir / "Tralvinex1.log").wstring().c_str(),
                                GENERIC_READ | FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                NULL, OPEN_EXISTING, 0, NULL);
    ASSERT_NE(reader, INVALID_HANDLE_VALUE);
    DeleteCondemnedFiles(dir.path.c_str(), OnlyTheLog, Condemn, nullptr);
    CloseHandle(reader);
    EXPECT_FALSE(std::filesystem::exists(dir / "Tralvinex1.log"));
}

// Noted by the constructor that comes right after the seed's: 101 is the
// first priority a program may take, and every other one runs later.
static uintptr_t gCanaryAtStart;
__attribute__((constructor(102))) static void NoteCanaryAtStart(void)
{
    gCanaryAtStart = __stack_chk_guard;
}

// Protected as the tool's functions are: its array has a canary above it.
__attribute__((noipa)) static void Smash(size_t count)
{
    char buffer[8];

    memset(buffer, 'x', count);
    asm volatile("" : : "r"(buffer) : "memory");  // the store is kept
}

TEST(StackCanary, IsSeededBeforeConstructorsAndApartInEachProcess)
{
    int canary[2] = {0, 0};
    int *child = canary;
    auto note = [&child](int status) { *child++ = status; return true; };

    EXPECT_NE(gCanaryAtStart, kUnseededStackGuard);
    EXPECT_EQ(gCanaryAtStart, __stack_chk_guard);
    EXPECT_EXIT(_exit((int)__stack_chk_guard), note, "");
    EXPECT_EXIT(_exit((int)__stack_chk_guard), note, "");
    EXPECT_NE(canary[0], canary[1]);
}

TEST(StackCanary, ASmashedStackEndsTheProcessAtOnce)
{
    EXPECT_EXIT(Smash(64), testing::ExitedWithCode((int)STATUS_STACK_BUFFER_OVERRUN), "");
}

// dll-mark.dll lies beside the tests: found there by name until DLLs come
// from the system folder alone, as WINMM's delayed load does.
TEST(Dlls, ComeFromTheSystemFolderOnly)
{
    HMODULE beside = LoadLibraryW(L"dll-mark.dll");

    ASSERT_NE(beside, nullptr);
    FreeLibrary(beside);
    UseSystemDllsOnly();
    EXPECT_EQ(LoadLibraryW(L"dll-mark.dll"), nullptr);
}

// On Windows a thread id is no process id: the log must carry the former.
TEST(ThreadId, NamesTheLogOfTheThreadThatWrites)
{
    TempDir dir;

    WriteLogLine(dir.path.c_str(), "x");
    std::string name = "Tralvinex" + std::to_string(GetCurrentThreadId()) + ".log";
    EXPECT_TRUE(std::filesystem::exists(dir / name)) << name;
}

// Windows compares names without case: a log whose name differs from the
// run's only in case is the run's log. And runs share their logs: one that
// another run holds open, reading and appending, still takes the line.
TEST(ThreadId, ALogNamedInAnotherCaseIsTheRunsLog)
{
    TempDir dir;
    std::string name = "TRALVINEX" + std::to_string(GetCurrentThreadId()) + ".LOG";

    WriteFileBytes(dir / name, "");
    HANDLE other = CreateFileW(std::filesystem::path(dir / name).wstring().c_str(),
                               GENERIC_READ | FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                               NULL, OPEN_EXISTING, 0, NULL);
    ASSERT_NE(other, INVALID_HANDLE_VALUE);
    WriteLogLine(dir.path.c_str(), "x");
    CloseHandle(other);
    EXPECT_EQ(ReadFileBytes(dir / name).size(), 24u + 1 + 2);
}

// Runs and the caller may hold the DAT file open, reading and writing and
// sharing both: a run still takes it.
TEST(DatFile, IsSharedWithReadersAndWriters)
{
    TempDir dir;
    std::string path = dir / "x.dat";

    WriteFileBytes(path, "old");
    HANDLE other = CreateFileW(std::filesystem::path(path).wstring().c_str(),
                               GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                               NULL, OPEN_EXISTING, 0, NULL);
    ASSERT_NE(other, INVALID_HANDLE_VALUE);
    PRFileDesc *file = OpenDatFile(path.c_str());
    EXPECT_NE(file, nullptr);
    if (file != nullptr)
        PR_Close(file);
    CloseHandle(other);
}

// A pipe takes no record, whether its server waits, with nothing written to
// it, or all its instances are taken. (That its server cannot act as the
// account that opened it, Wine cannot show: it lets a server impersonate
// whatever the client asked.)
TEST(DatFile, APipeIsRefused)
{
    const wchar_t *wide = L"\\\\.\\pipe\\tralvinex-unit";
    const char *path = "\\\\.\\pipe\\tralvinex-unit";
    char byte;
    DWORD got = 0;

    for (bool busy : {false, true}) {
        HANDLE server = CreateNamedPipeW(wide, PIPE_ACCESS_INBOUND, PIPE_TYPE_BYTE, 1, 0, 4096,
                                         0, NULL);
        HANDLE taken = busy ? CreateFileW(wide, GENERIC_WRITE, 0, NULL, OPEN_EXISTING, 0, NULL)
                            : INVALID_HANDLE_VALUE;

        ASSERT_NE(server, INVALID_HANDLE_VALUE);
        ASSERT_EQ(taken != INVALID_HANDLE_VALUE, busy);
        PR_SetError(0, 0);
        EXPECT_EQ(OpenDatFile(path), nullptr) << busy;
        EXPECT_EQ(PR_GetError(), PR_OPERATION_NOT_SUPPORTED_ERROR) << busy;
        // the client gone, a read finds no byte, only the pipe's end
        EXPECT_TRUE(busy || !ReadFile(server, &byte, 1, &got, NULL));
        EXPECT_EQ(got, 0u);
        if (busy)
            CloseHandle(taken);
        CloseHandle(server);
    }
}
