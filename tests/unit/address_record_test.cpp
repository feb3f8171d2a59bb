/*
 * Tests turning a resolved IPv4 address into a 32-byte record and writing it to the DAT file.
 * Enumerated yields each address the way the tool gets one, and EncodeAddressRecord turns it into
 * bytes checked as hex. The RecordFile fixture points LogDir at a fresh temporary folder with
 * LogLevel 0, and each test sets DatFile through UseDat before calling WriteAddressRecord, whose
 * third argument receives the run's NSPR error code.
 */
#include <signal.h>
#include <string.h>
#ifndef _WIN32
#include <sys/resource.h>
#endif

#include <string>

#include <gtest/gtest.h>

#include <prerr.h>
#include <prnetdb.h>

#include "lookup/address_record.h"
#include "test_files.h"

// Lower-case hex, high nibble first, two digits per byte: the bytes 0x0a 0xff give "0aff".
static std::string Hex(const PRUint8 *bytes, size_t count)
{
    static const char kDigits[] = "0123456789abcdef";
    std::string out;

    for (size_t i = 0; i < count; i++) {
        out += kDigits[bytes[i] >> 4];
        out += kDigits[bytes[i] & 15];
    }
    return out;
}

// 48 hex digits, so 24 zero bytes: every record ends with them after its 8 leading bytes.
static const std::string kZero24(48, '0');

// The address as the tool gets it: PR_EnumerateHostEnt over a dotted
// address (no lookup), into memory full of stale bytes.
static PRNetAddr Enumerated(const char *dotted, PRUint16 port)
{
    char scratch[1024];
    PRHostEnt entry;
    PRNetAddr address;

    // Filling with 0xAA makes any field the enumeration leaves alone show up in the encoding.
    memset(&address, 0xAA, sizeof address);
    EXPECT_EQ(PR_GetHostByName(dotted, scratch, sizeof scratch, &entry), PR_SUCCESS);
    EXPECT_GT(PR_EnumerateHostEnt(0, &entry, port, &address), 0);
    return address;
}

TEST(AddressRecord, EncodesFamilyPortAddressAndZeros)
{
    struct {
        const char *dotted;
        PRUint16 port;
        std::string hex;
    } cases[] = {
        {"10.1.2.3", 80, "020000500a010203" + kZero24},
        {"127.0.0.1", 65535, "0200ffff7f000001" + kZero24},
        {"255.255.255.255", 0, "02000000ffffffff" + kZero24},
        {"192.0.2.44", 4464, "02001170c000022c" + kZero24},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.dotted);
        PRNetAddr address = Enumerated(c.dotted, c.port);
        PRUint8 record[kAddressRecordSize];

        // Filling with 0x55 makes any byte EncodeAddressRecord skips show up in the hex.
        memset(record, 0x55, sizeof record);
        EncodeAddressRecord(&address, record);
        EXPECT_EQ(Hex(record, sizeof record), c.hex);
    }
}

struct RecordFile : testing::Test {
    TempDir dir;
    RunParams params = {};
    PRNetAddr address = Enumerated("10.1.2.3", 80);
    const std::string record = std::string("\x02\x00\x00\x50\x0a\x01\x02\x03", 8) + std::string(24, '\0');

    void SetUp() override
    {
        strcpy(params.LogDir, dir.path.c_str());
        params.LogLevel = 0;
    }
    void UseDat(const std::string &path) { strcpy(params.DatFile, path.c_str()); }
};

TEST_F(RecordFile, CreatesAMissingFileWithExactly32Bytes)
{
    PRErrorCode result = -1;

    UseDat(dir / "new.dat");
    ASSERT_TRUE(WriteAddressRecord(&params, &address, &result));
    EXPECT_EQ(result, 0);
    EXPECT_EQ(ReadFileBytes(dir / "new.dat"), record);
}

TEST_F(RecordFile, OverwritesOnlyTheFirst32BytesOfALongerFile)
{
    std::string old(100, 'x');
    PRErrorCode result = -1;

    for (int i = 0; i < 100; i++)
        old[i] = (char)i;
    WriteFileBytes(dir / "old.dat", old);
    UseDat(dir / "old.dat");
    ASSERT_TRUE(WriteAddressRecord(&params, &address, &result));
    EXPECT_EQ(result, 0);
    // Bytes 0 to 31 become the record and bytes 32 to 99 keep their old values 32 to 99, so the
    // file is not cut.
    EXPECT_EQ(ReadFileBytes(dir / "old.dat"), record + old.substr(32));
}

TEST_F(RecordFile, ReportsAnOpenFailureWithItsOwnCode)
{
    PRErrorCode result = 0;

    UseDat(dir / "missing/x.dat");
    EXPECT_FALSE(WriteAddressRecord(&params, &address, &result));
    EXPECT_EQ(result, PR_FILE_NOT_FOUND_ERROR);
    // The temporary folder itself as DatFile makes the open fail on a directory.
    UseDat(dir.path);
    EXPECT_FALSE(WriteAddressRecord(&params, &address, &result));
#ifdef _WIN32
    // Windows refuses to open a directory for writing as access denied.
    EXPECT_EQ(result, PR_NO_ACCESS_RIGHTS_ERROR);
#else
    EXPECT_EQ(result, PR_IS_DIRECTORY_ERROR);
#endif
}

// A write the system refuses, here past a file size limit of 16 bytes
// after a short one, is the run's result. (A device such as /dev/full is
// refused at the open.)
TEST_F(RecordFile, ReportsAFailedWriteAsTheRunResult)
{
#ifdef _WIN32
    GTEST_SKIP() << "no file size limit";
#else
    PRErrorCode result = 0;
    struct rlimit saved, limit;

    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    limit = saved;
    limit.rlim_cur = 16;
    // Ignoring SIGXFSZ makes a write past the limit fail with an error instead of ending the
    // process.
    signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    UseDat(dir / "limited.dat");
    EXPECT_TRUE(WriteAddressRecord(&params, &address, &result));
    // The limit is restored before any check, so a failed check can still be written out.
    setrlimit(RLIMIT_FSIZE, &saved);
    EXPECT_EQ(result, PR_FILE_TOO_BIG_ERROR);
#endif
}
