#include "FileLookup.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

void touch(const QString& path) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
}

} // namespace

TEST(FileLookup, FindsFilesInAnyCapitalisation) {
    QTemporaryDir tmp;
    const QString d = tmp.path();
    touch(d + "/Create/Create.SQL");
    touch(d + "/BLV.INI");
    touch(d + "/Feladas.ini");
    touch(d + "/a/B/c.txt");
    touch(d + "/Árvíz/ŐSZI.ini");
    touch(d + "/x.ini");
    touch(d + "/X.INI");

    const struct {
        const char* name;
        const char* expected; // relative to the folder
    } cases[] = {
        {"create/create.sql", "Create/Create.SQL"},
        {"create\\create.sql", "Create/Create.SQL"},
        {"CREATE\\\\CREATE.SQL", "Create/Create.SQL"},
        {"blv.ini", "BLV.INI"},
        {"feladas.ini", "Feladas.ini"},
        {"FELADAS.INI", "Feladas.ini"},
        {"A/b/C.TXT", "a/B/c.txt"},
        {"árvíz/őszi.INI", "Árvíz/ŐSZI.ini"},
        {"X.ini", "X.INI"}, // two spellings exist, neither exact: first in sorted order
        {"x.ini", "x.ini"}, // the exact spelling wins
        {"X.INI", "X.INI"},
        {"nincs/uj.ini", "nincs/uj.ini"},    // nothing exists: as given
        {"create\\uj.sql", "Create/uj.sql"}, // the folder exists, the file does not
        {"create/create.sql/x", "Create/Create.SQL/x"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(findFile(d, QString::fromUtf8(c.name)), d + "/" + QString::fromUtf8(c.expected)) << c.name;

    // The whole path resolved, the folder included.
    EXPECT_EQ(findFile(d + "/create/CREATE.sql"), d + "/Create/Create.SQL");
    EXPECT_EQ(findFile(d + "\\create\\CREATE.sql"), d + "/Create/Create.SQL");
    EXPECT_EQ(findFile(d, d + "/blv.ini"), d + "/BLV.INI"); // an absolute name ignores the folder
}

TEST(FileLookup, RelativeToWorkingDirectory) {
    QTemporaryDir tmp;
    touch(tmp.path() + "/Resize.ini");
    const QString old = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(tmp.path()));
    EXPECT_EQ(findFile("resize.INI"), "Resize.ini");
    EXPECT_EQ(findFile(QString(), "RESIZE.ini"), "Resize.ini");
    EXPECT_EQ(findFile("teszt.ini"), "teszt.ini");
    QDir::setCurrent(old);
}
