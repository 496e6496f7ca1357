/*
 * Tests how a learner run is named, refused, started, watched, killed and recorded. Static helpers
 * of CNaxoProcess turn a training path into its status file, its start-file line and a thread
 * priority. The LearnerTest cases install a shell script as the learner and start runs through
 * StartRun. They wait with AllEnded and then check the host's recorded rows, beeps and active
 * list. The script bodies write probe files under driveRoot, so the test can see the learner's
 * folder, streams, descriptors and process group from outside. The last two cases copy in the real
 * learner and give it training text.
 */
#include "platform/ChildProcess.h"
#include "tests/processes/LearnerFixture.h"

#include <QCoreApplication>
#include <QDir>

#include <QFileInfo>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

// The status path swaps the last three characters for psm and keeps backslashes. The start line
// quotes the path with forward slashes and ends in ". \r\n". A name as short as ab keeps nothing
// of itself and becomes just psm.
TEST(NaxoProcessNames, StatusFileAndStartLine)
{
    struct Case {
        QString training;
        QString status;
        QByteArray line;
    };
    const Case cases[] = {
        {"/v/Users/root/Rules/Classif/ClassifNaxoTrain.dat", "/v/Users/root/Rules/Classif/ClassifNaxoTrain.psm",
         "'/v/Users/root/Rules/Classif/ClassifNaxoTrain.dat'. \r\n"},
        {"X:\\dir\\f.dat", "X:\\dir\\f.psm", "'X:/dir/f.dat'. \r\n"},
        {"/v/Rules/Under/fattura/fatturaNaxoTrain.dat", "/v/Rules/Under/fattura/fatturaNaxoTrain.psm",
         "'/v/Rules/Under/fattura/fatturaNaxoTrain.dat'. \r\n"},
        {"ab", "psm", "'ab'. \r\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CNaxoProcess::StatusFileOf(c.training), c.status) << c.training.toStdString();
        EXPECT_EQ(CNaxoProcess::StartFileLine(c.training), c.line) << c.training.toStdString();
    }
}

// Only the three lower-case words are accepted. Changing the case, leaving the word empty or
// adding letters all make ThreadPriorityOf answer false.
TEST(NaxoProcessNames, PriorityWordsAreExact)
{
    const std::pair<QString, QThread::Priority> known[] = {
        {"low", QThread::LowestPriority}, {"normal", QThread::NormalPriority}, {"high", QThread::HighestPriority}};
    for (const auto& [word, expected] : known) {
        // The output is seeded with InheritPriority, which none of the three words maps to, so a
        // call that left it untouched would fail the next check.
        QThread::Priority priority = QThread::InheritPriority;
        EXPECT_TRUE(CNaxoProcess::ThreadPriorityOf(word, priority));
        EXPECT_EQ(priority, expected);
    }
    for (const QString word : {"High", "", "lowest"}) {
        QThread::Priority priority = QThread::InheritPriority;
        EXPECT_FALSE(CNaxoProcess::ThreadPriorityOf(word, priority)) << word.toStdString();
    }
}

// Each refusal gives two problems: first a Stop naming the one missing file, then the plain start
// message. The executable is checked before the start file.
TEST_F(LearnerTest, MissingLearnerFilesRefuseTheStartWithOneMessage)
{
    const Problem refused{"Problem encuntred during process start", PromptIcon::None};
    EXPECT_EQ(StartRun(NewRun(), 0),
              (Problems{{"ERROR: " + Paths::LearnerExecutable() + " not found", PromptIcon::Stop}, refused}));
    // A refused start must not create the start file.
    EXPECT_FALSE(QFile::exists(Paths::LearnerStartFile()));

    InstallLearner("exit 0");
    // InstallLearner also writes the start file, so removing it has to succeed before the second
    // refusal can be seen.
    ASSERT_TRUE(QFile::remove(Paths::LearnerStartFile()));
    EXPECT_EQ(StartRun(NewRun(), 0),
              (Problems{{"ERROR: " + Paths::LearnerStartFile() + " not found", PromptIcon::Stop}, refused}));
    // Nothing is left behind by a refusal: no entry in the active list and no worker thread.
    EXPECT_EQ(m_host->ActiveProcesses().GetCount(), 0);
    EXPECT_EQ(m_host->LearnerWorkers().Running(), 0);
}

// A quote or a newline in the path cannot sit inside the single-quoted start line, so the run is
// refused before anything is written.
TEST_F(LearnerTest, ATrainingPathTheStartFileCannotQuoteIsRefused)
{
    InstallLearner("exit 0");
    // Known content here lets the checks at 78 and 82 prove that a refused start leaves the start
    // file untouched.
    WriteWholeFile(Paths::LearnerStartFile(), "'/earlier.dat'. \r\n");
    for (const QString bad : {"/v/o'brien/ClassifNaxoTrain.dat", "/v/two\nlines.dat"}) {
        std::unique_ptr<CNaxoProcess> run = NewRun();
        run->SetTrainingSet(bad);
        const Problems problems = StartRun(std::move(run), 0);
        ASSERT_EQ(problems.size(), 2u);
        EXPECT_TRUE(problems[0].text.startsWith("ERROR: " + bad));
        EXPECT_EQ(problems[1].text, "Problem encuntred during process start");
    }
    EXPECT_EQ(ReadWholeFile(Paths::LearnerStartFile()), "'/earlier.dat'. \r\n");

    // A priority word ThreadPriorityOf does not know refuses the start with only the plain
    // message, and the start file is again left as it was.
    std::unique_ptr<CNaxoProcess> run = NewRun("urgent");
    EXPECT_EQ(StartRun(std::move(run), 0), (Problems{{"Problem encuntred during process start", PromptIcon::None}}));
    EXPECT_EQ(ReadWholeFile(Paths::LearnerStartFile()), "'/earlier.dat'. \r\n");
}

// The learner is started in its folder, in a group of its own, with /dev/null for its
// streams and none of our descriptors, after the start file names the training set.
TEST_F(LearnerTest, ALearnerThatWritesItsRulesIsRecordedTerminated)
{
    const QString probe = driveRoot() + "/probe";
    ASSERT_TRUE(QDir().mkpath(probe));
    // The descriptor must be at least 3, so it is none of the standard streams. The script's check
    // of /proc/$$/fd/N then only sees it if the launcher let it leak.
    const int leaked = ::open("/dev/null", O_RDONLY);  // inheritable on purpose
    ASSERT_GE(leaked, 3);
    // The script copies in_data.nxo from the folder it started in, and records that folder, where
    // stdin and stdout point, and whether the leaked descriptor is open. It also records its
    // process group (field 5 of /proc stat) and its pid, then writes a one-line rule file at the
    // run's rules path.
    InstallLearner(QString("here=$(pwd)\n"
                           "cd \"%1\" || exit 1\n"
                           "cp \"$here/in_data.nxo\" start\n"
                           "echo \"$here\" > cwd\n"
                           "in=$(readlink /proc/$$/fd/0); echo \"$in\" > stdin\n"
                           "out=$(readlink /proc/$$/fd/1); echo \"$out\" > stdout\n"
                           "if [ -e /proc/$$/fd/%2 ]; then echo inherited > fds; else echo closed > fds; fi\n"
                           "cut -d' ' -f5 /proc/$$/stat > pgid\n"
                           "echo $$ > pid\n"
                           "printf 'rule(1,[class(X)=a],[]).\\n' > \"%3\"")
                       .arg(probe)
                       .arg(leaked)
                       .arg(Paths::TaskFilePath(LearningTask::Classification(), TaskFile::Rules, "root")));
    // A status file left from before is the learner's no more.
    const QString status =
        CNaxoProcess::StatusFileOf(Paths::TaskFilePath(LearningTask::Classification(), TaskFile::Training, "root"));
    // The check at 126 expects this stale status file to be gone once the run has ended.
    WriteWholeFile(status, "old\n");

    EXPECT_TRUE(StartRun(NewRun()).empty());
    ASSERT_TRUE(AllEnded());
    ::close(leaked);

    // The start file copied from the run's folder holds exactly the quoted line for the run's
    // training path.
    EXPECT_EQ(ReadWholeFile(probe + "/start"),
              "'" + Paths::TaskFilePath(LearningTask::Classification(), TaskFile::Training, "root") + "'. \r\n");
    // A folder of the run's own below the learner's, gone with the run.
    const QString cwd = ReadWholeFile(probe + "/cwd").trimmed();
    // The folder the learner ran in is a direct child of the learner folder, named after the user.
    EXPECT_EQ(QFileInfo(cwd).absolutePath(), Paths::LearnerDir());
    EXPECT_TRUE(QFileInfo(cwd).fileName().startsWith("root-")) << cwd.toStdString();
    EXPECT_FALSE(QFileInfo::exists(cwd));
    EXPECT_EQ(ReadWholeFile(probe + "/stdin").trimmed(), "/dev/null");
    EXPECT_EQ(ReadWholeFile(probe + "/stdout").trimmed(), "/dev/null");
    EXPECT_EQ(ReadWholeFile(probe + "/fds").trimmed(), "closed");
    // A process group id equal to the pid means the learner leads a group of its own, which is
    // what lets a kill reach everything it started.
    EXPECT_EQ(ReadWholeFile(probe + "/pgid").trimmed(), ReadWholeFile(probe + "/pid").trimmed());
    EXPECT_FALSE(QFile::exists(status));
    // Each run that ends sounds exactly one beep.
    EXPECT_EQ(m_host->beeps(), 1);

    const std::vector<ProcessRow> rows = m_host->Rows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].user, "root");
    EXPECT_EQ(rows[0].type, "Classification Problem");
    // The run counts as TERMINATED because the script wrote the rule file.
    EXPECT_EQ(rows[0].state, "TERMINATED");
    EXPECT_EQ(rows[0].problem, "LEARNING");
}

TEST_F(LearnerTest, RunsStartedAtOnceEachReadTheirOwnStartFile)
{
    // Each learner waits until the other has started too, then reads its start file.
    const QString probe = driveRoot() + "/probe";
    // Each script touches a file named after its pid and loops until two such files exist. Both
    // learners are therefore alive before either reads, so a start file shared between them would
    // show up as the same line read twice.
    ASSERT_TRUE(QDir().mkpath(probe + "/started"));
    InstallLearner(QString("touch \"%1/started/$$\"\n"
                           "while [ $(ls \"%1/started\" | wc -l) -lt 2 ]; do sleep 0.01; done\n"
                           "cp in_data.nxo \"%1/read-$$\"")
                       .arg(probe));
    std::unique_ptr<CNaxoProcess> first = NewRun();
    std::unique_ptr<CNaxoProcess> second = NewRun();
    // The second run gets its own training path, so the two start lines differ.
    second->SetTrainingSet(Paths::UserClassifDir("root") + "/Other.dat");
    EXPECT_TRUE(StartRun(std::move(first)).empty());
    EXPECT_TRUE(StartRun(std::move(second)).empty());
    ASSERT_TRUE(AllEnded());
    QStringList read;
    for (const QString& name : QDir(probe).entryList({"read-*"}, QDir::Files))
        read << ReadWholeFile(probe + "/" + name);
    // The read-* files carry pids, so their order is arbitrary; sorting makes the comparison
    // fixed.
    read.sort();
    EXPECT_EQ(read, (QStringList{"'" + Paths::UserClassifDir("root") + "/ClassifNaxoTrain.dat'. \r\n",
                                 "'" + Paths::UserClassifDir("root") + "/Other.dat'. \r\n"}));
    // Every per-run folder is removed once its run ends.
    EXPECT_EQ(QDir(Paths::LearnerDir()).entryList({"root-*"}, QDir::Dirs), QStringList());
}

TEST_F(LearnerTest, RunsOfAKilledWorkbenchAreRecordedInterruptedAtTheNextStart)
{
    // A workbench that has ended: a child of this test, reaped.
    const qint64 gone = ChildProcess::Spawn("/bin/true", driveRoot());
    // Spawning, waiting and reaping leave a pid whose process has ended, which the abandoned run's
    // note can name.
    ASSERT_GT(gone, 0);
    ASSERT_TRUE(ChildProcess::WaitEnded(gone));
    ChildProcess::Reap(gone);
    // leaveRun builds a folder shaped like a run's: a start line in in_data.nxo and a run.note.
    // The note holds a pid, a start time, the user, the run type and the problem, one per line.
    const auto leaveRun = [](const QString& folder, const QString& note) {
        ASSERT_TRUE(QDir().mkpath(folder));
        WriteWholeFile(folder + "/in_data.nxo", "'/x.dat'. \r\n");
        WriteWholeFile(folder + "/run.note", note);
    };
    const QString abandoned = Paths::LearnerDir() + "/root-AbCd12";
    leaveRun(abandoned, QString::number(gone) + "\n12345\nroot\nUnderstanding Problem\nLEARNING");
    // This workbench's own run is not abandoned.
    const QString own = Paths::LearnerDir() + "/root-EfGh34";
    QFile stat(QStringLiteral("/proc/self/stat"));
    ASSERT_TRUE(stat.open(QIODevice::ReadOnly));
    const QByteArray fields = stat.readAll();
    // The command name in /proc stat may contain spaces, so parsing starts after the last ')'.
    // Skipping ") " makes index 0 the third field, so index 19 is field 22, the process start
    // time.
    const QString startTime = QString::fromLatin1(fields.mid(fields.lastIndexOf(')') + 2).split(' ')[19]);
    leaveRun(own, QString::number(QCoreApplication::applicationPid()) + "\n" + startTime +
                      "\nroot\nClassification Problem\nLEARNING");

    // Only the note whose pid and start time fail to match a live process is recorded. This
    // process's own folder matches and is kept.
    EXPECT_EQ(RecordAbandonedRuns(), 1);
    const std::vector<ProcessRow> rows = m_host->Rows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].user, "root");
    EXPECT_EQ(rows[0].type, "Understanding Problem");
    EXPECT_EQ(rows[0].state, "INTERRUPTED");
    EXPECT_EQ(rows[0].problem, "LEARNING");
    EXPECT_FALSE(QFileInfo::exists(abandoned));
    EXPECT_TRUE(QFileInfo::exists(own));
    // The abandoned folder was removed when its row was recorded, so a second pass finds nothing.
    EXPECT_EQ(RecordAbandonedRuns(), 0);
}

TEST_F(LearnerTest, OnlyRulesWrittenByTheRunMakeItTerminated)
{
    struct Case {
        const char* what;
        QString body;
        bool staleRules;
        const char* state;
    };
    const QString rules = Paths::TaskFilePath(LearningTask::Classification(), TaskFile::Rules, "root");
    // The state follows only whether this run wrote the rule file. The exit status does not
    // matter, and neither does a crash or an older file.
    const Case cases[] = {
        {"writes no rule file", "exit 0", false, "INTERRUPTED"},
        {"leaves an earlier rule file alone", "exit 0", true, "INTERRUPTED"},
        {"crashes", "kill -SEGV $$", false, "INTERRUPTED"},
        {"fails after writing rules", QString("echo r > \"%1\"\nexit 3").arg(rules), false, "TERMINATED"},
        {"replaces an earlier rule file", QString("echo new > \"%1.tmp\" && mv \"%1.tmp\" \"%1\"").arg(rules), true,
         "TERMINATED"},
    };
    for (const Case& c : cases) {
        // Each case starts from no rules file, except where a stale one is put back on purpose.
        QFile::remove(rules);
        if (c.staleRules) WriteWholeFile(rules, "old\n");
        InstallLearner(c.body);
        // Rows build up across the cases, so each check counts from the total before the run.
        const size_t before = m_host->Rows().size();
        StartRun(NewRun());
        ASSERT_TRUE(AllEnded()) << c.what;
        const std::vector<ProcessRow> rows = m_host->Rows();
        ASSERT_EQ(rows.size(), before + 1) << c.what;
        EXPECT_EQ(rows.back().state, c.state) << c.what;
    }
}

// The learner names its rules and report after the training file; a run given other names
// finds them there, and only when this run's learner wrote them.
TEST_F(LearnerTest, RulesAndReportNamedAfterTheTrainingFileReachTheRunsOwnFiles)
{
    // LearnerFileOf gives the name the learner itself uses: the training file's base name with the
    // given extension, in the same folder (see 234).
    const QString learnerRules = CNaxoProcess::LearnerFileOf(
        Paths::TaskFilePath(LearningTask::Classification(), TaskFile::Training, "root"), ".rul");
    const QString learnerReport = CNaxoProcess::LearnerFileOf(
        Paths::TaskFilePath(LearningTask::Classification(), TaskFile::Training, "root"), ".out");
    EXPECT_EQ(learnerRules, Paths::UserClassifDir("root") + "/ClassifNaxoTrain.rul");
    const QString rules = Paths::TaskFilePath(LearningTask::Classification(), TaskFile::Rules, "root");
    // The run's own report name differs from the learner's, so the result shows the learner's
    // files being carried over to the run's names.
    const QString report = Paths::UserClassifDir("root") + "/classifNaxo.out";

    InstallLearner(QString("echo learnt > \"%1\"\necho report > \"%2\"").arg(learnerRules, learnerReport));
    StartRun(NewRun());
    ASSERT_TRUE(AllEnded());
    EXPECT_EQ(m_host->Rows().back().state, "TERMINATED");
    EXPECT_EQ(ReadWholeFile(rules), "learnt\n");
    EXPECT_EQ(ReadWholeFile(report), "report\n");
    // After the carry-over the learner-named rules file is no longer there.
    EXPECT_FALSE(QFile::exists(learnerRules));

    // Rules left there by an earlier run are not this run's.
    QFile::remove(rules);
    // A learner-named rules file from before the run does not count, so the run is INTERRUPTED and
    // its own rules file is not created.
    WriteWholeFile(learnerRules, "old\n");
    InstallLearner("exit 0");
    StartRun(NewRun());
    ASSERT_TRUE(AllEnded());
    EXPECT_EQ(m_host->Rows().back().state, "INTERRUPTED");
    EXPECT_FALSE(QFile::exists(rules));
}

TEST_F(LearnerTest, ALearnerThatCannotBeCreatedIsInterrupted)
{
    InstallLearner("exit 0");
    // Without the execute bit the learner cannot be created. The run still ends with one row and
    // one beep.
    QFile::setPermissions(Paths::LearnerExecutable(), QFile::ReadOwner | QFile::WriteOwner);  // not executable
    StartRun(NewRun());
    ASSERT_TRUE(AllEnded());
    ASSERT_EQ(m_host->Rows().size(), 1u);
    EXPECT_EQ(m_host->Rows()[0].state, "INTERRUPTED");
    EXPECT_EQ(m_host->beeps(), 1);
}

TEST_F(LearnerTest, KillingARunKillsTheLearnersGroupAndRecordsItInterrupted)
{
    const QString pidFile = driveRoot() + "/sleeper";
    // Even with its rules written, a killed run did not finish.
    InstallLearner(QString("echo r > \"%1\"\nsleep 1000 &\necho $! > \"%2\"\nwait")
                       .arg(Paths::TaskFilePath(LearningTask::Classification(), TaskFile::Rules, "root"), pidFile));
    StartRun(NewRun());
    // Once the pid file has content, both the learner and its sleeping child are running.
    ASSERT_TRUE(WaitUntil([&] { return !ReadWholeFile(pidFile).trimmed().isEmpty(); }));
    const pid_t sleeper = ReadWholeFile(pidFile).trimmed().toInt();
    qint64 learner = 0;
    {
        // The snapshot and the kill happen under the process mutex, so the run cannot end and
        // leave the list in between.
        std::lock_guard lock(m_host->ProcessMutex());
        const auto runs = m_host->ActiveProcesses().Snapshot();
        ASSERT_EQ(runs.size(), 1u);
        EXPECT_EQ(runs[0]->GetState(), "ACTIVE");
        learner = runs[0]->GetProcessId();
        EXPECT_GT(learner, 0);
        // The pending count is set before KillAll, so WaitAllRowsRecorded waits for the one row
        // the kill produces and returns that count.
        m_host->ProcessTableGuard().SetPendingRows(1);
        m_host->ActiveProcesses().KillAll();
    }
    EXPECT_EQ(m_host->ProcessTableGuard().WaitAllRowsRecorded(10000), 1);
    m_host->LearnerWorkers().JoinAll();
    ASSERT_EQ(m_host->Rows().size(), 1u);
    EXPECT_EQ(m_host->Rows()[0].state, "INTERRUPTED");
    // The learner was reaped and the program it started went with it.
    EXPECT_EQ(::kill(static_cast<pid_t>(learner), 0), -1);
    // The sleeper was in the learner's group, so it dies too. It is accepted once it has left
    // /proc or shows state Z in the third stat field.
    EXPECT_TRUE(WaitUntil([&] {
        const QString stat = ReadWholeFile(QString("/proc/%1/stat").arg(sleeper));
        return stat.isEmpty() || stat.section(' ', 2, 2) == "Z";
    }));
}

TEST_F(LearnerTest, ARunKilledBeforeItsLearnerIsCreatedNeverCreatesIt)
{
    const QString marker = driveRoot() + "/created";
    InstallLearner(QString("touch \"%1\"").arg(marker));
    {
        // The worker waits for the mutex before it creates the learner.
        std::lock_guard lock(m_host->ProcessMutex());
        // Holding the mutex stalls the worker before creation. The kill then lands while the run
        // has no learner.
        StartRun(NewRun("high"));
        // Even the stalled worker was created at the run's priority.
        EXPECT_EQ(m_host->LearnerWorkers().LastPriority(), QThread::HighestPriority);
        m_host->ActiveProcesses().KillAll();
    }
    m_host->LearnerWorkers().JoinAll();
    // The marker is never touched, so the learner never ran. The run is still recorded as
    // INTERRUPTED.
    EXPECT_FALSE(QFile::exists(marker));
    ASSERT_EQ(m_host->Rows().size(), 1u);
    EXPECT_EQ(m_host->Rows()[0].state, "INTERRUPTED");
}

TEST_F(LearnerTest, AWorkerStartsAtTheRunsPriority)
{
    InstallLearner("exit 0");
    for (const auto& [word, priority] : {std::pair<QString, QThread::Priority>{"low", QThread::LowestPriority},
                                         {"normal", QThread::NormalPriority},
                                         {"high", QThread::HighestPriority}}) {
        // The lock lasts one loop pass, so each worker is checked at its start and can go on once
        // the pass ends.
        std::lock_guard lock(m_host->ProcessMutex());
        StartRun(NewRun(word));
        EXPECT_EQ(m_host->LearnerWorkers().LastPriority(), priority) << word.toStdString();
    }
    ASSERT_TRUE(AllEnded());
    // All three runs end and each leaves one row.
    EXPECT_EQ(m_host->Rows().size(), 3u);
}

}  // namespace

namespace {

// The real learner where the workbench starts it, and the training file Titles.dat of root's
// classification folder with `text`; answers the training file's path.
QString InstallRealLearnerWith(const QString& text)
{
    // InstallRealLearnerWith: The start file is left empty, and the training file is the one the
    // caller's run is set to.
    EXPECT_TRUE(QFile::copy(QStringLiteral(VELTRA_NAXO_EXECUTABLE), Paths::LearnerExecutable()));
    WriteWholeFile(Paths::LearnerStartFile(), QString());
    const QString training = Paths::UserClassifDir("root") + "/Titles.dat";
    WriteWholeFile(training, text);
    return training;
}

// The real learner, started as the workbench starts it: its rules make the run terminated.
TEST_F(LearnerTest, TheRealLearnerEndsWithItsRulesRecordedTerminated)
{
    const QString folder = Paths::UserClassifDir("root");
    std::unique_ptr<CNaxoProcess> run = NewRun();
    // Two objects of opposite class under one concept give the real learner enough to produce
    // rules.
    run->SetTrainingSet(InstallRealLearnerWith(
        "concept_list([title(_)=.true]).\r\n\r\n"
        "object('p1',[title(2)=.true],\r\n[page(1)=.first,\r\npart_of(1,2)=.true]).\r\n\r\n"
        "object('p2',[title(2)=.false],\r\n[page(1)=.last,\r\npart_of(1,2)=.true]).\r\n\r\n"));
    // The rule file is named after the training file, so the learner's own .rul is the run's rule
    // file.
    run->SetRuleFile(folder + "/Titles.rul");
    EXPECT_TRUE(StartRun(std::move(run)).empty());
    ASSERT_TRUE(AllEnded());
    ASSERT_EQ(m_host->Rows().size(), 1u);
    EXPECT_EQ(m_host->Rows()[0].state, "TERMINATED");
    EXPECT_TRUE(ReadWholeFile(folder + "/Titles.rul").startsWith("concept_list([title(_)=.true])."));
    // The status file the learner wrote is removed when the run ends.
    EXPECT_FALSE(QFile::exists(folder + "/Titles.psm"));
}

TEST_F(LearnerTest, ARunTheLearnerRefusesKeepsTheCauseItsReportGives)
{
    const QString folder = Paths::UserClassifDir("root");
    std::unique_ptr<CNaxoProcess> run = NewRun();
    // The maxstar(-5) line makes the learner refuse the training set.
    run->SetTrainingSet(InstallRealLearnerWith(
        "concept_list([title(_)=.true]).\r\nmaxstar(-5).\r\n\r\n"
        "object('p1',[title(2)=.true],\r\n[page(1)=.first,\r\npart_of(1,2)=.true]).\r\n\r\n"));
    run->SetRuleFile(folder + "/Titles.rul");
    run->SetReportFile(folder + "/Report.out");
    EXPECT_TRUE(StartRun(std::move(run)).empty());
    ASSERT_TRUE(AllEnded());
    ASSERT_EQ(m_host->Rows().size(), 1u);
    EXPECT_EQ(m_host->Rows()[0].state, "INTERRUPTED");
    // EndCauses holds the cause taken from the learner's report, including the line it points at.
    EXPECT_EQ(m_host->EndCauses(), QStringList{"line 2: maxstar cannot be negative"});
    // A refused run's report file is kept.
    EXPECT_TRUE(QFile::exists(folder + "/Report.out"));
}

}  // namespace
