#include "app/networkfilewatcher.h"

#include "jet/qtvalue.h"
#include "netfile/startupdecisions.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QThread>
#include <sys/stat.h>

namespace korvane::app {

struct NetworkFileWatcher::ReadResult {
    std::unique_ptr<netfile::NetworkFile> file;
    QDate newest;
    QString failure;
    Fingerprint read;
};

NetworkFileWatcher::NetworkFileWatcher(const QString &path, Opener open, QObject *parent)
    : QObject(parent), m_path(QFileInfo(path).absoluteFilePath()), m_open(std::move(open))
{
    m_watcher = new QFileSystemWatcher(this);
    m_settle.setSingleShot(true);
    m_settle.setInterval(1000);
    connect(&m_settle, &QTimer::timeout, this, &NetworkFileWatcher::startRead);
    m_again.setSingleShot(true);
    m_again.setInterval(1000);
    connect(&m_again, &QTimer::timeout, this, &NetworkFileWatcher::lookAgain);
    connect(m_watcher, &QFileSystemWatcher::fileChanged, this, &NetworkFileWatcher::onChanged);
    // A file renamed onto the name is another file: the folder sees it arrive.
    connect(m_watcher, &QFileSystemWatcher::directoryChanged, this, &NetworkFileWatcher::onChanged);
    m_seen = fingerprint();
    watchAgain();
}

NetworkFileWatcher::~NetworkFileWatcher()
{
    if (m_reading) {
        m_reading->disconnect(this);
        m_reading->wait();
        delete m_reading;
    }
}

NetworkFileWatcher::Fingerprint NetworkFileWatcher::fingerprint() const
{
    Fingerprint f;
    struct stat st {};
    if (::stat(QFile::encodeName(m_path).constData(), &st) == 0) {
        f.size = static_cast<qint64>(st.st_size);
        f.modified = static_cast<qint64>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
        f.inode = static_cast<quint64>(st.st_ino);
    }
    return f;
}

void NetworkFileWatcher::watchAgain()
{
    // A watched file that was replaced by a rename is dropped from the watch: add it anew.
    if (!m_watcher->files().contains(m_path) && QFileInfo::exists(m_path))
        m_watcher->addPath(m_path);
    const QString folder = QFileInfo(m_path).absolutePath();
    if (!m_watcher->directories().contains(folder))
        m_watcher->addPath(folder);
}

void NetworkFileWatcher::onChanged()
{
    watchAgain();
    if (m_reading) {
        m_changedWhileReading = true;
        return;
    }
    if (fingerprint() == m_seen)
        return;       // another file of the folder, or nothing new
    m_settle.start(); // again: wait until the copy has stopped
}

void NetworkFileWatcher::startRead()
{
    const Fingerprint now = fingerprint();
    if (now == m_seen)
        return;
    if (now.size < 0)
        return; // gone for the moment (between a removal and a rename): wait for it
    auto result = std::make_shared<ReadResult>();
    result->read = now;
    m_changedWhileReading = false;
    const std::string path = QFile::encodeName(m_path).toStdString();
    m_reading = QThread::create([result, path, open = m_open] {
        try {
            result->file = open(path);
            if (const auto newest = netfile::newestStatDate(result->file->statSet()))
                result->newest = jet::toQDate(*newest);
        } catch (const netfile::OpenError &e) {
            result->failure = QString::fromStdString(e.reason());
        } catch (const std::exception &e) {
            result->failure = QString::fromUtf8(e.what());
        }
    });
    connect(m_reading, &QThread::finished, this, [this, result] { readFinished(result); });
    m_reading->start(QThread::LowPriority);
}

void NetworkFileWatcher::readFinished(const std::shared_ptr<ReadResult> &result)
{
    m_reading->wait();
    delete m_reading;
    m_reading = nullptr;
    if (m_changedWhileReading || fingerprint() != result->read) {
        // The file moved on while it was read: read it again once it settles.
        m_settle.start();
        return;
    }
    if (result->read == m_seen)
        return; // read at once already (readNow)
    m_seen = result->read;
    if (!result->failure.isEmpty() || !result->file) {
        m_newer.reset();
        m_failure =
            result->failure.isEmpty() ? QStringLiteral("it could not be read") : result->failure;
        // Changed a moment ago: a copy that paused half way, most likely. It is looked at again
        // until it has rested long enough to be called damaged.
        const qint64 sinceWritten =
            QDateTime::currentMSecsSinceEpoch() - result->read.modified / 1000000;
        if (sinceWritten < m_writingTime) {
            emit newerFileBeingWritten();
            m_again.start();
            return;
        }
        emit newerFileDamaged(m_failure);
        return;
    }
    m_newer = std::move(result->file);
    emit newerFileReady(result->newest);
}

void NetworkFileWatcher::lookAgain()
{
    if (m_reading)
        return;
    if (fingerprint() != m_seen) {
        m_settle.start(); // written on: read it once it settles
        return;
    }
    const qint64 sinceWritten = QDateTime::currentMSecsSinceEpoch() - m_seen.modified / 1000000;
    if (sinceWritten < m_writingTime) {
        m_again.start();
        return;
    }
    // Unchanged for long enough: what could not be read is damaged.
    emit newerFileDamaged(m_failure);
}

std::unique_ptr<netfile::NetworkFile> NetworkFileWatcher::takeNewer()
{
    return std::move(m_newer);
}

std::unique_ptr<netfile::NetworkFile> NetworkFileWatcher::readNow()
{
    const Fingerprint now = fingerprint();
    if (m_newer && now == m_seen)
        return std::move(m_newer);
    std::unique_ptr<netfile::NetworkFile> file = m_open(QFile::encodeName(m_path).toStdString());
    // A change made while it was read differs from `now` and is offered.
    m_seen = now;
    m_newer.reset();
    return file;
}

} // namespace korvane::app
