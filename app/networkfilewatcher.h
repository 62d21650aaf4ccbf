#pragma once

// moc cannot parse the standard library's concepts, which this pulls in.
#ifndef Q_MOC_RUN
#include "netfile/networkfile.h"
#endif

#include <QDate>
#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>
#include <memory>
#include <mutex>

class QFileSystemWatcher;
class QThread;

namespace korvane::app {

// Notices when the network file is replaced while the program runs (written over in place, or
// a new file renamed onto its name), reads the new file in the background once it has stopped
// changing, and offers it. Nothing is taken over without the caller asking for it.
class NetworkFileWatcher : public QObject {
    Q_OBJECT
public:
    using Opener = std::function<std::unique_ptr<netfile::NetworkFile>(const std::string &path)>;

    // Watches path, which holds the file as it was opened.
    NetworkFileWatcher(const QString &path, Opener open, QObject *parent = nullptr);
    ~NetworkFileWatcher() override;

    // How long the file must stay unchanged before it is read (a copy under way), in ms.
    void setSettleTime(int ms) { m_settle.setInterval(ms); }
    // A file that cannot be used while it was changed this recently (in ms) is taken for one
    // still being written (a copy that paused): it is looked at again instead of called damaged.
    void setWritingTime(int ms) { m_writingTime = ms; }

    // The newer file read last, handed over once; null when there is none.
    std::unique_ptr<netfile::NetworkFile> takeNewer();
    bool hasNewer() const { return m_newer != nullptr; }
    // The file as it is now: the newer one read last while the file has not changed since, else
    // read at once. Only later changes are offered after it. Throws what the opener throws, and
    // then the file is offered as before.
    std::unique_ptr<netfile::NetworkFile> readNow();

    const QString &path() const { return m_path; }

signals:
    // A newer file was read completely; newest is its newest STAT date (invalid without one).
    void newerFileReady(const QDate &newest);
    // The file changed but cannot be read (damaged, half copied, no network file); why.
    void newerFileDamaged(const QString &why);
    // The file changed, cannot be read yet and is still being written: it is looked at again.
    void newerFileBeingWritten();

private:
    struct Fingerprint {
        qint64 size = -1;
        qint64 modified = 0;
        quint64 inode = 0;
        bool operator==(const Fingerprint &) const = default;
    };
    struct ReadResult;

    Fingerprint fingerprint() const;
    void watchAgain();
    void onChanged();
    void startRead();
    void readFinished(const std::shared_ptr<ReadResult> &result);
    void lookAgain();

    QString m_path;
    Opener m_open;
    QFileSystemWatcher *m_watcher = nullptr;
    QTimer m_settle;
    QTimer m_again; // a file being written is looked at again
    int m_writingTime = 10000;
    QString m_failure;  // why the file being written could not be read so far
    Fingerprint m_seen; // the file last read, or as opened
    QThread *m_reading = nullptr;
    bool m_changedWhileReading = false;
    std::unique_ptr<netfile::NetworkFile> m_newer;
};

} // namespace korvane::app
