// The real program: first start for a new user and a second start while it runs.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

// Runs the built program as a child process inside a throwaway folder tree and checks what its
// first start creates and how a second start behaves while the first one runs.
class TestExecutable : public QObject {
  Q_OBJECT

 private slots:
  // The program is copied into root/app so that the folders it makes beside itself (app/images,
  // app/trelvo.xml) land inside the temporary directory too.
  void startsOnceAndCreatesItsFolders() {
    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QDir base(root.path());
    QVERIFY(base.mkpath(QStringLiteral("app")));
    QVERIFY(base.mkpath(QStringLiteral("home")));
    QVERIFY(base.mkpath(QStringLiteral("runtime")));
    // XDG_RUNTIME_DIR is expected to be private to its owner, so the runtime folder gets
    // owner-only read, write and search rights.
    QFile::setPermissions(base.filePath(QStringLiteral("runtime")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QString program = base.filePath(QStringLiteral("app/trelvo"));
    QVERIFY(QFile::copy(QStringLiteral(TRELVO_APP_DIR "/trelvo"), program));
    QVERIFY(QFile::setPermissions(program, QFile::permissions(program) | QFileDevice::ExeOwner));

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_DATA_HOME"), base.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("HOME"), base.filePath(QStringLiteral("home")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), base.filePath(QStringLiteral("runtime")));
    // The offscreen platform lets the window open with no display at all.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));
    // Keep away from the desktop session of whoever runs the tests.
    env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));

    QProcess first;
    first.setProcessEnvironment(env);
    // The first process's error output goes straight to the test's own, so its complaints show in
    // the test log.
    first.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    first.start(program, {});
    QVERIFY(first.waitForStarted());

    const QString dataDir = base.filePath(QStringLiteral("data/Trelvo"));
    const QStringList expected = {dataDir + "/ftplog",  dataDir + "/styles",          dataDir + "/preview",
                                  dataDir + "/tmp",     dataDir + "/install",         base.filePath("app/images"),
                                  base.filePath("app/trelvo.xml")};
    auto allThere = [&expected] {
      for (const QString& path : expected)
        if (!QFileInfo::exists(path)) return false;
      return true;
    };
    // The wait also ends when the first process exits early, so a crash fails at the next check
    // rather than after the full 60 seconds.
    QTRY_VERIFY_WITH_TIMEOUT(allThere() || first.state() != QProcess::Running, 60000);
    QCOMPARE(first.state(), QProcess::Running);
    for (const QString& path : expected) QVERIFY2(QFileInfo::exists(path), qPrintable(path));
    QVERIFY(QFileInfo(dataDir + "/tmp").isDir());
    QVERIFY(QFileInfo(base.filePath("app/images")).isDir());

    // A second start ends at once, silently, with status 0.
    QProcess second;
    second.setProcessEnvironment(env);
    second.start(program, {});
    // The second process keeps the default channels, which is why its output and error text can be
    // read back and checked to be empty.
    QVERIFY(second.waitForFinished(2000));
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 0);
    QVERIFY(second.readAllStandardOutput().isEmpty());
    QVERIFY(second.readAllStandardError().isEmpty());

    // The first one runs on, unchanged.
    QTest::qWait(200);
    QCOMPARE(first.state(), QProcess::Running);
    first.terminate();
    // If SIGTERM is ignored for 15 seconds the process is killed, so no copy keeps running once
    // the temporary folders go away.
    if (!first.waitForFinished(15000)) {
      first.kill();
      first.waitForFinished();
    }
  }
};

// The test process itself needs no GUI; only the child shows windows.
QTEST_GUILESS_MAIN(TestExecutable)
#include "tst_executable.moc"
