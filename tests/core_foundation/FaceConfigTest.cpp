/*
 * Tests the shared FaceConfig settings store: its defaults, its integer and text setters, the
 * lenient loadConfig, the strict readConfig report, and saveConfig. The fixture resets the shared
 * tables before and after each test and gives every test a temporary directory. store() saves the
 * whole store there and reads it back, so most checks compare bytes with defaultsWith(), which is
 * the default file with a few values replaced. Parameterised load cases begin from a store with
 * USB_PID and USB_DEV already changed, so each result shows both what a file applied and what it
 * left alone. The single-line splitter filterCfg is tested on its own.
 */
#include "config/FaceConfig.h"
#include "language/LanguageControl.h"
#include "language/view_str.h"

#include "NonRegularFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <string>

using namespace std::string_literals;

namespace {

// The exact bytes saveConfig writes for a store at its defaults: one KEY=value per line, each
// ending in LF, in this order. defaultsWith and every store comparison depend on both the order
// and the final newline.
const char kDefaultFile[] = "LANGUAGE=0\n"
                            "USB_VID=1133\n"
                            "USB_PID=49271\n"
                            "AUTO_OPEN=0\n"
                            "DEV_MODE=0\n"
                            "BLUETOOTH_T_MODE=0\n"
                            "BLUETOOTH_TX_CH=0\n"
                            "BLUETOOTH_TX_D_LEN=37\n"
                            "BLUETOOTH_TX_PLD=0\n"
                            "BLUETOOTH_TX_PHY=0\n"
                            "BLUETOOTH_TX_POW=0\n"
                            "BLUETOOTH_TX_PK_N=1000\n"
                            "BLUETOOTH_TX_CONT=1\n"
                            "BLUETOOTH_RX_CH=0\n"
                            "BLUETOOTH_RX_PHY=0\n"
                            "BLUETOOTH_RX_MODU=0\n"
                            "BLUETOOTH_RX_RSSI=1\n"
                            "BLUETOOTH_RX_V_MD=1\n"
                            "BLUETOOTH_CAR_CH=0\n"
                            "BLUETOOTH_CAR_POW=0\n"
                            "RF_24G_T_MODE=0\n"
                            "RF_24G_CAR_CH=0\n"
                            "RF_24G_CAR_POW=0\n"
                            "RF_24G_HOP_POW=0\n"
                            "RF_24G_HOP_PHY=0\n"
                            "RF_24G_RX_CH=0\n"
                            "RF_24G_RX_PHY=0\n"
                            "RF_24G_RX_WAIT=5\n"
                            "RF_24G_TX_CH=0\n"
                            "RF_24G_TX_POW=0\n"
                            "RF_24G_TX_PHY=0\n"
                            "RF_24G_TX_COUNT=0\n"
                            "RF_24G_TX_WAIT=10\n"
                            "RF_24G_RX_OBJ=1000\n"
                            "RF_24G_RX_V_MD=1\n"
                            "USB_FILTER=&MI_02\n"
                            "USB_DEV=\n";

// The default file with some values replaced: what the whole store should hold.
QByteArray defaultsWith(const std::map<std::string, std::string> &changes)
{
    QByteArray out;
    // The trailing LF makes split yield a last empty element, which is skipped so the result ends
    // with exactly one LF, like kDefaultFile.
    for (const QByteArray &line : QByteArray(kDefaultFile).split('\n')) {
        if (line.isEmpty()) {
            continue;
        }
        const std::string key = line.left(line.indexOf('=')).toStdString();
        // Keys in changes that match no default line are dropped silently; e.g. {{"DEV_MODE","1"}}
        // turns only the line DEV_MODE=0 into DEV_MODE=1 and keeps its place in the order.
        const auto it = changes.find(key);
        out += it == changes.end() ? line : QByteArray::fromStdString(key + "=" + it->second);
        out += '\n';
    }
    return out;
}

class FaceConfigTest : public ::testing::Test
{
protected:
    // The tables are static and shared by every FaceConfig, so each test starts from the defaults
    // whatever an earlier test left; an invalid temporary directory stops the test before any file
    // is used.
    void SetUp() override
    {
        FaceConfig::resetToDefaults();
        ASSERT_TRUE(dir.isValid());
    }
    // Resetting again keeps the shared tables at their defaults for any test that runs afterwards.
    void TearDown() override { FaceConfig::resetToDefaults(); }

    QString path(const QString &name) const { return dir.filePath(name); }

    // EXPECT rather than ASSERT lets the caller go on with the path; the QFile closes when it
    // leaves scope here, so the bytes are on disk before the caller passes the path to loadConfig
    // or readConfig.
    QString writeFile(const QByteArray &bytes, const QString &name = QStringLiteral("in.ini"))
    {
        QFile file(path(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        EXPECT_EQ(file.write(bytes), bytes.size());
        return file.fileName();
    }

    static QByteArray readFile(const QString &file_path)
    {
        QFile file(file_path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << file_path.toStdString();
        return file.readAll();
    }

    // The whole store, as saveConfig writes it.
    QByteArray store()
    {
        // Each call overwrites the same store.temp in the temporary directory, so store() can be
        // called repeatedly within one test.
        const QString out = path(QStringLiteral("store.temp"));
        EXPECT_TRUE(cfg.saveConfig(out));
        return readFile(out);
    }

    QTemporaryDir dir;
    FaceConfig cfg;
};

TEST_F(FaceConfigTest, DefaultsAreWrittenByteForByte)
{
    // Defaults are saved with no byte-order mark and no extra line, and the getters return typed
    // values: the integer 49271 and the text &MI_02.
    EXPECT_EQ(store(), QByteArray(kDefaultFile));
    EXPECT_EQ(cfg.getIntCfg(FACE_I_USB_PID), 49271);
    EXPECT_EQ(cfg.getStrCfg(FACE_S_USB_FILTER), QStringLiteral("&MI_02"));
}

TEST_F(FaceConfigTest, TablesAreSharedAndHoldOnlyTheirKeys)
{
    // other writes through its own instance and cfg sees the change, which shows the tables are
    // shared and not held per object.
    FaceConfig other;
    other.setIntCfg(FACE_I_DEV_MODE, 1);
    other.setStrCfg(FACE_S_USB_DEV, QStringLiteral("设备 1"));
    EXPECT_EQ(cfg.getIntCfg(FACE_I_DEV_MODE), 1);

    // Unknown keys, a text key given to the integer setter and a lower-case spelling are all
    // ignored: the getters return nullopt and the saved store holds only the two real changes.
    cfg.setIntCfg(QStringLiteral("NO_SUCH_KEY"), 5);
    cfg.setStrCfg(QStringLiteral("NO_SUCH_KEY"), QStringLiteral("x"));
    cfg.setIntCfg(FACE_S_USB_DEV, 7); // a text key is no integer key
    EXPECT_EQ(cfg.getIntCfg(QStringLiteral("NO_SUCH_KEY")), std::nullopt);
    EXPECT_EQ(cfg.getStrCfg(QStringLiteral("NO_SUCH_KEY")), std::nullopt);
    EXPECT_EQ(cfg.getIntCfg(QStringLiteral("language")), std::nullopt);
    EXPECT_EQ(store(), defaultsWith({{"DEV_MODE", "1"}, {"USB_DEV", "设备 1"}}));
}

TEST_F(FaceConfigTest, SetIntStrCfgTakesOnlyDecimalIntegers)
{
    struct Case
    {
        const char *text;
        int expected;
    };
    // The cases run in order on one key, and a rejected text leaves the last accepted value. So
    // after "+4" sets 4, "x", "0x10", "1.5" and "" all read 4; "2147483648" overflows int and
    // keeps 2147483647; and "1 2" keeps -2147483648. Blanks around the number and a leading sign
    // are accepted.
    const Case cases[] = {
        {"12", 12},
        {" -3 ", -3},
        {"+4", 4},
        {"x", 4},
        {"0x10", 4},
        {"1.5", 4},
        {"", 4},
        {"2147483647", 2147483647},
        {"2147483648", 2147483647},
        {"-2147483648", -2147483648LL},
        {"-2147483649", -2147483648LL},
        {"1 2", -2147483648LL},
    };
    for (const Case &c : cases) {
        cfg.setIntStrCfg(FACE_I_RF_24G_TX_COUNT, QString::fromUtf8(c.text));
        EXPECT_EQ(cfg.getIntCfg(FACE_I_RF_24G_TX_COUNT), c.expected) << c.text;
    }
}

TEST(FilterCfg, SplitsOneLine)
{
    struct Case
    {
        const char *line;
        bool yields;
        const char *key;
        const char *value;
    };
    // As these cases show, white space at the ends of the line goes, including tab, CR and LF,
    // while around '=' only spaces go. The split is at the first '=', so a value may hold more of
    // them; an empty key or a line without '=' yields nothing.
    const Case cases[] = {
        {"LANGUAGE=1", true, "LANGUAGE", "1"},
        {"USB_FILTER =  &MI_01  ", true, "USB_FILTER", "&MI_01"},
        {"  \tUSB_DEV=  \r\n", true, "USB_DEV", ""},
        {"USB_DEV=a=b", true, "USB_DEV", "a=b"},
        // Only blanks are removed around key and value; a tab inside stays.
        {"\tKEY\t=\tv\t", true, "KEY\t", "\tv"},
        {"=5", false, "", ""},
        {"  = 5", false, "", ""},
        {"LANGUAGE", false, "", ""},
        {"", false, "", ""},
        {" \t ", false, "", ""},
    };
    for (const Case &c : cases) {
        const auto result = filterCfg(QString::fromUtf8(c.line));
        ASSERT_EQ(result.has_value(), c.yields) << c.line;
        if (c.yields) {
            EXPECT_EQ(result->first, QString::fromUtf8(c.key)) << c.line;
            EXPECT_EQ(result->second, QString::fromUtf8(c.value)) << c.line;
        }
    }
    // A byte-order mark is no white space: it stays part of the key.
    EXPECT_EQ(filterCfg(QStringLiteral("\uFEFFLANGUAGE=1"))->first,
              QStringLiteral("\uFEFFLANGUAGE"));
}

struct LoadCase
{
    const char *name;
    // Held as std::string, filled from literals with the s suffix where NUL bytes occur, so
    // embedded NULs survive that a const char * would cut off; in "=\0001" the octal escape stops
    // after three digits, giving NUL then '1'.
    std::string bytes;
    bool loaded;
    std::map<std::string, std::string> store; // changes from the defaults afterwards
};

class LoadConfigTest : public FaceConfigTest, public ::testing::WithParamInterface<LoadCase>
{
};

// Every case starts from the defaults with USB_PID and USB_DEV already changed,
// which a load must keep unless the file sets them.
TEST_P(LoadConfigTest, AppliesTheFileOverTheStore)
{
    const LoadCase &c = GetParam();
    // Pre-setting USB_PID and USB_DEV to non-defaults shows whether a load overwrites, resets or
    // keeps a value. For example, OutOfRangeIsTheDefault expects USB_PID back at 49271, not 1, so
    // an out-of-range value is applied as the default rather than skipped.
    cfg.setIntCfg(FACE_I_USB_PID, 1);
    cfg.setStrCfg(FACE_S_USB_DEV, QStringLiteral("dev"));
    const QString file = writeFile(QByteArray::fromStdString(c.bytes));

    EXPECT_EQ(cfg.loadConfig(file), c.loaded);

    // The case's changes are laid over the two pre-set values, so a case may also replace them, as
    // EmptyText sets USB_DEV from dev to empty.
    std::map<std::string, std::string> expected = {{"USB_PID", "1"}, {"USB_DEV", "dev"}};
    for (const auto &[key, value] : c.store) {
        expected[key] = value;
    }
    EXPECT_EQ(store(), defaultsWith(expected));
}

// loaded is false only for the UTF-16 files; an empty file, unknown keys and bad lines still count
// as a successful load. A bad line affects only itself: DEV_MODE=x leaves the earlier DEV_MODE=1,
// and LANGUAGE=1 followed by a NUL is not applied.
const LoadCase kLoadCases[] = {
    {"Empty", "", true, {}},
    {"HexIsNoInteger", "USB_VID=0x1234\n", true, {}},
    {"BlanksAroundKeyAndValue", "USB_FILTER =  &MI_01  \n", true, {{"USB_FILTER", "&MI_01"}}},
    {"EmptyText", "USB_DEV=\n", true, {{"USB_DEV", ""}}},
    {"NoKeyOrNoEquals", "=5\nLANGUAGE\n", true, {}},
    {"EqualsInValue", "USB_DEV=a=b", true, {{"USB_DEV", "a=b"}}},
    {"LastValidValueWins",
     "AUTO_OPEN=1\nAUTO_OPEN=0\nDEV_MODE=1\nDEV_MODE=x\n",
     true,
     {{"AUTO_OPEN", "0"}, {"DEV_MODE", "1"}}},
    {"BadIntegersSkipped",
     "LANGUAGE=1.5\nDEV_MODE=\nAUTO_OPEN=99999999999\nUSB_VID=- 1\n",
     true,
     {}},
    {"SignedAndSpacedIntegers",
     "LANGUAGE= +1 \nDEV_MODE=+1\nAUTO_OPEN=\t1\nUSB_VID=007\nUSB_PID=-0\n",
     true,
     {{"LANGUAGE", "1"},
      {"DEV_MODE", "1"},
      {"AUTO_OPEN", "1"},
      {"USB_VID", "7"},
      {"USB_PID", "0"}}},
    // Outside its field's range a value applies as the default.
    {"OutOfRangeIsTheDefault",
     "LANGUAGE=-7\nUSB_PID=65536\nBLUETOOTH_TX_PK_N=65535\nBLUETOOTH_TX_CONT=0\n",
     true,
     {{"USB_PID", "49271"}, {"BLUETOOTH_TX_PK_N", "65535"}}},
    {"KeysAreCaseSensitive", "language=1\nUsb_Dev=x\nUNKNOWN=3\n", true, {}},
    // A UTF-8 byte-order mark is skipped; a UTF-16 file is not read at all.
    {"ByteOrderMarkIsSkipped",
     "\xEF\xBB\xBFLANGUAGE=1\nAUTO_OPEN=1\n",
     true,
     {{"LANGUAGE", "1"}, {"AUTO_OPEN", "1"}}},
    {"Utf16IsNotRead", "\xFF\xFEL\0A\0N\0G\0=\0001\0\n\0"s, false, {}},
    {"Utf16BigEndianIsNotRead", "\xFE\xFF\0L\0A\0N\0G\0=\0001\0\n"s, false, {}},
    {"EveryLineEnd",
     "LANGUAGE=1\rAUTO_OPEN=1\r\nDEV_MODE=1\n\nUSB_VID=2",
     true,
     {{"LANGUAGE", "1"}, {"AUTO_OPEN", "1"}, {"DEV_MODE", "1"}, {"USB_VID", "2"}}},
    {"Utf8Text", "USB_DEV=设备 é\n", true, {{"USB_DEV", "设备 é"}}},
    {"NulBytesKept",
     "LANGUAGE=1\0\nUSB_DEV=a\0b\nAUTO_OPEN=1\n"s,
     true,
     {{"USB_DEV", "a\0b"s}, {"AUTO_OPEN", "1"}}},
    // A line that is not UTF-8 is lost alone; the others apply.
    {"InvalidByte", "LANGUAGE=1\nUSB_DEV=\xff\n", true, {{"LANGUAGE", "1"}}},
    {"OverlongSlash", "LANGUAGE=1\nUSB_DEV=\xC0\xAF\n", true, {{"LANGUAGE", "1"}}},
    {"EncodedSurrogate", "LANGUAGE=1\nUSB_DEV=\xED\xA0\x80\n", true, {{"LANGUAGE", "1"}}},
    {"AboveUnicodeRange", "LANGUAGE=1\nUSB_DEV=\xF4\x90\x80\x80\n", true, {{"LANGUAGE", "1"}}},
    {"CutOffAtEnd", "LANGUAGE=1\nUSB_DEV=\xE8\xAE", true, {{"LANGUAGE", "1"}}},
    {"Latin1File",
     "LANGUAGE=1\nUSB_DEV=caf\xE9\nAUTO_OPEN=1\n",
     true,
     {{"LANGUAGE", "1"}, {"AUTO_OPEN", "1"}}},
    {"GbkDeviceName", "USB_DEV=\xB2\xE2\xCA\xD4\xB0\xE5\nLANGUAGE=1\n", true, {{"LANGUAGE", "1"}}},
};

// gtest accepts parameter names made only of letters, digits and underscores, so each case name is
// written in that form and used as given.
INSTANTIATE_TEST_SUITE_P(Files, LoadConfigTest, ::testing::ValuesIn(kLoadCases),
                         [](const auto &info) { return std::string(info.param.name); });

// What a strict reader (the command line) refuses: the first line that does not set exactly
// what it says, by its number (a CR LF pair ends one line), or the file itself.
TEST_F(FaceConfigTest, FirstProblemNamesTheLineAndReason)
{
    // Unlike loadConfig, which skips bad lines and returns true for an empty file, readConfig
    // reports the first line it cannot apply exactly: out of range, not UTF-8, not an integer,
    // unknown key, or no key=value. Comment lines beginning with # and blank lines are allowed,
    // and BLUETOOTH_TX_PK_N=70000 is out of range even though loads take 65535.
    const struct
    {
        const char *name;
        std::string bytes;
        // Number of the first problem line, counting comments and blank lines, where CR LF, a lone
        // CR and LF each end one line; it is 0 when the problem is the file as a whole, as for
        // empty or UTF-16 input.
        int line;
        const char *reason; // null: no problem
    } cases[] = {
        {"clean, with comments and a byte-order mark",
         "\xEF\xBB\xBF# station 3\r\n\r\nLANGUAGE=1\r\nLIMIT_BT_RX_MIN_COUNT=5\r\n", 0, nullptr},
        {"out of range after CR LF", "LANGUAGE=1\r\nDEV_MODE=7\r\n", 2,
         view_str::FILE_OUT_OF_RANGE_STR},
        {"count beyond its field", "BLUETOOTH_TX_PK_N=70000\n", 1, view_str::FILE_OUT_OF_RANGE_STR},
        {"Latin-1 byte after a value", "LANGUAGE=1\nBLUETOOTH_TX_PK_N=50\xE9\n", 2,
         view_str::FILE_NOT_UTF8_STR},
        {"no whole number", "# a\n\nLANGUAGE=x\n", 3, view_str::FILE_NOT_INTEGER_STR},
        {"misspelt key", "LANGUAGE=1\rBLUETOOTH_TX_PKN=5\r", 2, view_str::FILE_UNKNOWN_KEY_STR},
        {"no key=value", "LANGUAGE=1\njunk\n", 2, view_str::FILE_NO_SETTING_STR},
        {"random bytes", "\x93\x01\xAA=\xFE\n", 1, view_str::FILE_NOT_UTF8_STR},
        {"empty", "", 0, view_str::FILE_NO_SETTINGS_STR},
        {"UTF-16", "\xFF\xFEL\0A\0N\0G\0"s, 0, view_str::FILE_UTF16_STR},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = writeFile(QByteArray::fromStdString(c.bytes));
        // The second argument lists extra keys readConfig accepts as known, which is why
        // LIMIT_BT_RX_MIN_COUNT=5 passes in the clean case although it is not in the default file.
        const ConfigReadReport report =
            cfg.readConfig(file, {QStringLiteral("LIMIT_BT_RX_MIN_COUNT")});
        if (c.reason == nullptr) {
            // first_problem tests false when nothing was found; on failure its English text is
            // printed to show what was reported.
            EXPECT_FALSE(report.first_problem)
                << report.first_problem.text(LanguageControl(LGM_EN)).toStdString();
            continue;
        }
        EXPECT_EQ(report.first_problem.path, file);
        EXPECT_EQ(report.first_problem.line, c.line);
        EXPECT_STREQ(report.first_problem.reason_key, c.reason);
    }
    // The FIFO check runs only where NonRegularFiles can make one; readConfig with a single
    // argument must report it as not a regular file.
    if (NonRegularFiles::exist) {
        const QString fifo = path(QStringLiteral("fifo.ini"));
        ASSERT_TRUE(NonRegularFiles::makeFifo(fifo));
        EXPECT_STREQ(cfg.readConfig(fifo).first_problem.reason_key, view_str::FILE_NOT_REGULAR_STR);
    }
    // The English text joins the path, the line number, the reason and the offending KEY=value
    // with the setting's range, here 0..1 for DEV_MODE.
    EXPECT_EQ(cfg.readConfig(writeFile("LANGUAGE=1\nDEV_MODE=7\n"))
                  .first_problem.text(LanguageControl(LGM_EN)),
              path(QStringLiteral("in.ini")) +
                  QStringLiteral(", line 2: Outside the range of this setting: DEV_MODE=7 (0..1)"));
}

TEST_F(FaceConfigTest, LoadFailsWithoutAFile)
{
    // A failed load leaves the store as it was: LANGUAGE=1, set before the three attempts on a
    // missing file, a directory and an empty path, is still saved afterwards.
    cfg.setIntCfg(FACE_I_LANGUAGE, 1);
    EXPECT_FALSE(cfg.loadConfig(path(QStringLiteral("missing.ini"))));
    EXPECT_FALSE(cfg.loadConfig(dir.path()));
    EXPECT_FALSE(cfg.loadConfig(QString()));
    EXPECT_EQ(store(), defaultsWith({{"LANGUAGE", "1"}}));
}

TEST_F(FaceConfigTest, HugeLinesAndManyLinesLoad)
{
    // 3 << 20 gives a 3,145,728-byte USB_DEV value, followed by 2,000,000 twelve-byte AUTO_OPEN
    // lines, 24,000,000 bytes in all.
    QByteArray bytes = "USB_DEV=" + QByteArray(3 << 20, 'x') + "\nLANGUAGE=1\n";
    bytes += QByteArray("AUTO_OPEN=1\n").repeated(2000000);
    bytes += "AUTO_OPEN=0\nUSB_FILTER=" + QByteArray(4000, 'f');
    EXPECT_TRUE(cfg.loadConfig(writeFile(bytes)));
    // USB_DEV stays at its empty default while the LANGUAGE line right after it still applies; the
    // final AUTO_OPEN=0 wins, and a 4000-byte USB_FILTER with no final LF is kept whole.
    EXPECT_EQ(store(),
              defaultsWith(
                  {{"LANGUAGE", "1"}, {"AUTO_OPEN", "0"}, {"USB_FILTER", std::string(4000, 'f')}}));
}

TEST_F(FaceConfigTest, SaveAndLoadRoundTrip)
{
    // The values 65535, accepted as in the load cases, and a name with '#' and non-ASCII text make
    // the round trip cover a large count and UTF-8 text.
    cfg.setIntCfg(FACE_I_BLUETOOTH_TX_PK_N, 65535);
    cfg.setStrCfg(FACE_S_USB_DEV, QStringLiteral("Board #2 测试"));
    const QByteArray saved = store();
    const QString file = writeFile(saved);

    // Resetting before the load makes the comparison prove that the file alone restores every
    // value.
    FaceConfig::resetToDefaults();
    ASSERT_TRUE(cfg.loadConfig(file));
    EXPECT_EQ(store(), saved);
    EXPECT_EQ(store(), saved); // saving twice gives the same bytes
}

TEST_F(FaceConfigTest, LineBreakInTextCannotInjectASetting)
{
    // After save, reset and load, LANGUAGE and AUTO_OPEN are still at their defaults and USB_DEV
    // holds the text with each LF and CR as a space, so line breaks in a value never reach the
    // file as line ends.
    cfg.setStrCfg(FACE_S_USB_DEV, QStringLiteral("a\nLANGUAGE=1\rAUTO_OPEN=1"));
    const QString file = writeFile(store());
    FaceConfig::resetToDefaults();
    ASSERT_TRUE(cfg.loadConfig(file));
    EXPECT_EQ(store(), defaultsWith({{"USB_DEV", "a LANGUAGE=1 AUTO_OPEN=1"}}));
}

TEST_F(FaceConfigTest, SaveReplacesTheFileAndLeavesNoTemporary)
{
    // The target holds older, longer content, so the save must replace it rather than partly
    // overwrite it. Afterwards the directory must hold the target alone, counting hidden and
    // system files, so no temporary is left beside it.
    const QString target = writeFile("old content that is longer than nothing\n",
                                     QStringLiteral("VorlinUsbDeviceRFTool.temp"));
    cfg.setIntCfg(FACE_I_LANGUAGE, 1);
    ASSERT_TRUE(cfg.saveConfig(target));
    EXPECT_EQ(readFile(target), defaultsWith({{"LANGUAGE", "1"}}));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
              QStringList{QStringLiteral("VorlinUsbDeviceRFTool.temp")});
}

TEST_F(FaceConfigTest, SaveFailsWhereNoFileCanBeWritten)
{
    // A path under missing folders, a directory and an empty path each fail, and the directory
    // stays empty, so a failed save leaves no partial or temporary file.
    EXPECT_FALSE(cfg.saveConfig(path(QStringLiteral("no/such/folder/x.ini"))));
    EXPECT_FALSE(cfg.saveConfig(dir.path()));
    EXPECT_FALSE(cfg.saveConfig(QString()));
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
}

} // namespace
