/*
 * Tests how settings files are opened with overlay files merged in. An _add overlay supplies keys
 * the target lacks, and an _upd overlay also overwrites keys the target has. Each overlay is
 * applied only when its [INIVERSION] VER is newer than the target's, and then its version is
 * written into the target and the file is saved. openSettingsFile finds overlays in the program
 * folder, which is passed in or taken from BILVORA_HOME, and matches their names in any
 * capitalisation. It applies the add overlay before the update one.
 */
#include "IniOverlay.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Returns the marker "<missing>" when the file cannot be opened, so a byte comparison fails
// visibly instead of matching an empty expectation.
QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void writeFile(const QString& path, const QByteArray& bytes) {
    // Creates missing parent folders first, so writes into the company subfolder succeed.
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    // A failing ASSERT here ends only this helper, not the calling test.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A program folder with a company folder in it.
struct Folders {
    // Declared before the paths, so it exists when they are initialised from it. Deleting it also
    // deletes the company folder inside it.
    QTemporaryDir tmp;
    QString program = tmp.path();
    QString company = tmp.path() + "/blv_ceg";
};

} // namespace

TEST(IniOverlay, AddOverlayAddsMissingKeysOnce) {
    Folders f;
    writeFile(f.program + "/ABNEV_add.ini",
              "[INIVERSION]\r\nVER=5\r\n[ABNEV]\r\nHOST=dbserver\r\nABNEV=masik\r\n");
    writeFile(f.program + "/ABNEV.INI", "[ABNEV]\r\nABNEV=blv_ceg\r\n");
    writeFile(f.company + "/ABNEV.INI", "[ABNEV]\r\nABNEV=blv_ceg\r\nHOST=sajat\r\n");

    IniFile ini = openSettingsFile(f.program + "/ABNEV.INI", f.program);
    EXPECT_EQ(ini.readString("ABNEV", "HOST"), "dbserver");
    EXPECT_EQ(ini.readString("ABNEV", "ABNEV"), "blv_ceg");
    // A missing key is appended to its section, an empty line separates sections, and the
    // overlay's [INIVERSION] goes at the end.
    EXPECT_EQ(readFile(f.program + "/ABNEV.INI"),
              "[ABNEV]\r\nABNEV=blv_ceg\r\nHOST=dbserver\r\n\r\n[INIVERSION]\r\nVER=5\r\n");

    // Where the key is present it is kept.
    EXPECT_EQ(openSettingsFile(f.company + "/ABNEV.INI", f.program).readString("ABNEV", "HOST"), "sajat");

    // Started again after the user changed HOST: the overlay is not applied a second time.
    ini.writeString("ABNEV", "HOST", "uj");
    ini.deleteKey("ABNEV", "ABNEV");
    ASSERT_TRUE(ini.save());
    const QByteArray before = readFile(f.program + "/ABNEV.INI");
    // Opened under a lower-case name. The target's VER now equals the overlay's 5, so the edited
    // HOST and the deleted key are left alone and the bytes stay the same.
    IniFile again = openSettingsFile(f.program + "/abnev.ini", f.program);
    EXPECT_EQ(again.readString("ABNEV", "HOST"), "uj");
    EXPECT_FALSE(again.valueExists("ABNEV", "ABNEV"));
    EXPECT_EQ(readFile(f.program + "/ABNEV.INI"), before);
}

// A target without [INIVERSION] always takes the overlay. Otherwise the overlay's VER must sort
// after the target's as text, so "10" loses to "9", and a missing overlay version, read as empty,
// loses to "5".
TEST(IniOverlay, VersionsCompareAsPlainText) {
    const struct {
        const char* targetVer;  // nullptr: no [INIVERSION] in the target
        const char* overlayVer; // nullptr: none in the overlay
        bool applied;
    } cases[] = {
        {nullptr, "5", true},        {"", "5", true},       {"4", "5", true},
        {"5", "5", false},           {"6", "5", false},     {"9", "10", false},
        {"10", "9", true},           {"5", nullptr, false}, {nullptr, nullptr, true},
        {"2024.1", "2024.10", true},
    };
    for (const auto& c : cases) {
        for (OverlayMode mode : {OverlayMode::Add, OverlayMode::Update}) {
            QTemporaryDir tmp;
            QByteArray target = "[INI]\r\nA=old\r\n";
            if (c.targetVer) target += QByteArray("[INIVERSION]\r\nVER=") + c.targetVer + "\r\n";
            QByteArray overlay = "[INI]\r\nA=new\r\nB=added\r\n";
            if (c.overlayVer) overlay += QByteArray("[INIVERSION]\r\nVER=") + c.overlayVer + "\r\n";
            writeFile(tmp.path() + "/BLV.INI", target);
            IniFile ini(tmp.path() + "/BLV.INI");
            // Starts true so the check below shows that applyOverlay clears it, whether it applies
            // the overlay or refuses it.
            bool saveFailed = true;
            EXPECT_EQ(applyOverlay(ini, IniFile::fromBytes(overlay), mode, &saveFailed), c.applied)
                << c.targetVer << " " << c.overlayVer;
            EXPECT_FALSE(saveFailed);

            const IniFile saved(tmp.path() + "/BLV.INI");
            const char* expectedA = c.applied && mode == OverlayMode::Update ? "new" : "old";
            EXPECT_EQ(saved.readString("INI", "A"), expectedA) << c.targetVer << " " << c.overlayVer;
            EXPECT_EQ(saved.valueExists("INI", "B"), c.applied);
            // An applied overlay writes its own VER, or an empty one when it has none. A refused
            // one leaves the file exactly as written.
            if (c.applied)
                EXPECT_EQ(saved.readString("INIVERSION", "VER", "<none>"), c.overlayVer ? c.overlayVer : "");
            else
                EXPECT_EQ(readFile(tmp.path() + "/BLV.INI"), target);
        }
    }
}

// The update overlay is compared with the version the add just wrote. With 5 then 6 it overwrites
// HOST and adds PORT. With 6 then 5, or 5 then 5, only the add runs and HOST stays.
TEST(IniOverlay, AddThenUpdateShareTheOneVersion) {
    const struct {
        const char* addVer;
        const char* updVer;
        const char* host; // HOST of the target afterwards
        const char* port; // PORT, which only the update overlay has
        const char* ver;
    } cases[] = {
        {"5", "6", "upd", "3307", "6"},     // update newer than add: both applied
        {"6", "5", "sajat", "<none>", "6"}, // update older: only add applied
        {"5", "5", "sajat", "<none>", "5"},
    };
    for (const auto& c : cases) {
        Folders f;
        writeFile(f.program + "/ABNEV_add.ini",
                  QByteArray("[INIVERSION]\r\nVER=") + c.addVer + "\r\n[ABNEV]\r\nHOST=add\r\nUSER=root\r\n");
        writeFile(f.program + "/ABNEV_upd.ini",
                  QByteArray("[INIVERSION]\r\nVER=") + c.updVer + "\r\n[ABNEV]\r\nHOST=upd\r\nPORT=3307\r\n");
        writeFile(f.program + "/ABNEV.INI", "[ABNEV]\r\nHOST=sajat\r\n");
        const IniFile ini = openSettingsFile(f.program + "/ABNEV.INI", f.program);
        const IniFile saved(f.program + "/ABNEV.INI");
        // Checks the returned object and a fresh read of the file, so memory and disk agree.
        for (const IniFile* i : {&ini, &saved}) {
            EXPECT_EQ(i->readString("ABNEV", "HOST"), c.host) << c.addVer << "/" << c.updVer;
            EXPECT_EQ(i->readString("ABNEV", "USER"), "root");
            EXPECT_EQ(i->readString("ABNEV", "PORT", "<none>"), c.port);
            EXPECT_EQ(i->readString("INIVERSION", "VER"), c.ver);
        }
    }
}

TEST(IniOverlay, OverlaysComeFromTheProgramFolderInAnyCapitalisation) {
    Folders f;
    writeFile(f.program + "/blv_ADD.INI", "[INIVERSION]\r\nVER=1\r\n[INI]\r\nTERVEZET=I\r\n");
    writeFile(f.company + "/blv.ini", "[INI]\r\nSZNEV1=Kft\r\n");
    writeFile(f.company + "/BLV_add.ini",
              "[INIVERSION]\r\nVER=9\r\n[INI]\r\nROSSZ=1\r\n"); // not the program folder

    qputenv("BILVORA_HOME", f.program.toLocal8Bit());
    // No program folder is given, so it comes from BILVORA_HOME. BLV.INI resolves to the existing
    // blv.ini, and fileName reports that spelling.
    const IniFile ini = openSettingsFile(f.company + "/BLV.INI");
    qunsetenv("BILVORA_HOME");
    EXPECT_EQ(ini.fileName(), f.company + "/blv.ini");
    // TERVEZET and VER 1 come from the program folder's overlay. The company folder's overlay,
    // with VER 9 and ROSSZ, is not used.
    EXPECT_EQ(readFile(f.company + "/blv.ini"),
              "[INI]\r\nSZNEV1=Kft\r\nTERVEZET=I\r\n\r\n[INIVERSION]\r\nVER=1\r\n");

    // No overlay: a missing file stays missing until the caller saves it.
    IniFile none = openSettingsFile(f.company + "/NYELVEK.INI", f.program);
    EXPECT_TRUE(none.readSections().isEmpty());
    EXPECT_FALSE(QFile::exists(f.company + "/NYELVEK.INI"));
    // With an overlay, a missing target is created holding what the overlay brought.
    writeFile(f.program + "/NYELVEK_upd.ini", "[INIVERSION]\r\nVER=2\r\n[INI]\r\nNYELVEK=MAGYAR,ANGOL\r\n");
    openSettingsFile(f.company + "/NYELVEK.INI", f.program);
    EXPECT_EQ(IniFile(f.company + "/nyelvek.ini").readString("INI", "NYELVEK"), "MAGYAR,ANGOL");
}

TEST(IniOverlay, UnsavableTargetIsReported) {
    Folders f;
    writeFile(f.program + "/ABNEV_add.ini", "[INIVERSION]\r\nVER=5\r\n[ABNEV]\r\nHOST=dbserver\r\n");
    // Saving cannot create the missing folder, so the call returns false and sets the error, yet
    // the merged key stays in memory.
    IniFile target(f.program + "/nincs/ABNEV.INI"); // its folder does not exist
    QString error;
    EXPECT_FALSE(applyUpdateOverlays(target, f.program, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(target.readString("ABNEV", "HOST"), "dbserver");
}
