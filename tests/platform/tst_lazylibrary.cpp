#include "platform/lazylibrary.h"
#include "testmain.h"

#include <zlib.h>

#include <cstring>

// A library opened on first use: found and called like a linked one, and a
// missing one told, not fatal, to a caller that asks first.
class TestLazyLibrary : public QObject
{
    Q_OBJECT

private slots:
    void aPresentLibraryIsCalledThroughItsOwnFunctions()
    {
        LazyLibrary zlib("libz.so.1");
        QString error;
        QVERIFY2(zlib.load(&error), qPrintable(error));
        const auto version = reinterpret_cast<decltype(&zlibVersion)>(zlib.resolve("zlibVersion"));
        QVERIFY(version);
        QCOMPARE(std::strncmp(version(), ZLIB_VERSION, 1), 0);
    }

    void aMissingLibraryIsToldByName()
    {
        LazyLibrary missing("libparlowen-not-there.so.7");
        QString error;
        QVERIFY(!missing.load());
        QVERIFY(!missing.load(&error)); // asked again, the answer stands
        QVERIFY2(error.contains(QLatin1String("libparlowen-not-there.so.7")), qPrintable(error));
    }
};

PARLOWEN_TEST_MAIN(TestLazyLibrary)
#include "tst_lazylibrary.moc"
