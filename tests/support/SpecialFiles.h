#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QString>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

// Things in a file system that are not regular files, which the program must
// neither read nor replace, and a way to tell that they are still there.
struct SpecialFile {
    const char* kind;
    QString strPath;
};

inline void MakeFifo(const QString& strPath)
{
    ::mkfifo(QFile::encodeName(strPath).constData(), 0644);
}

inline void MakeSocket(const QString& strPath)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, QFile::encodeName(strPath).constData(), sizeof address.sun_path - 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address); // the socket file outlives the socket
    ::close(fd);
}

// A FIFO, a socket and a symbolic link to nothing, made in strFolder.
inline QList<SpecialFile> MakeSpecialFiles(const QString& strFolder)
{
    const QDir dir(strFolder);
    const QList<SpecialFile> files = {
        {"FIFO", dir.filePath("fifo.ksx")},
        {"socket", dir.filePath("socket.ksx")},
        {"dangling link", dir.filePath("dangling.ksx")},
    };
    MakeFifo(files[0].strPath);
    MakeSocket(files[1].strPath);
    QFile::link(dir.filePath("nowhere.ksx"), files[2].strPath);
    return files;
}

// Files of the system that are read as devices or process memory; never written to in tests.
inline const char* const kSystemSpecialFiles[] = {"/dev/zero", "/dev/urandom", "/proc/self/mem"};

// The type bits of what stands at strPath, not following a link; 0 for nothing.
inline mode_t FileType(const QString& strPath)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(strPath).constData(), &st) == 0 ? (st.st_mode & S_IFMT) : 0;
}

// A file name whose bytes are not UTF-8, and the path as the program gets
// it: decoded with the replacement character, as the command line and the
// file dialogs decode it. A file made under the name goes with this object,
// since nothing that works with decoded names can remove it.
struct NonUtf8Path {
    explicit NonUtf8Path(const QString& strFolder)
        : raw(QFile::encodeName(strFolder) + "/setting\xff\xfe.ksx")
        , strDecoded(QFile::decodeName(raw))
    {
    }
    ~NonUtf8Path() { ::unlink(raw.constData()); }

    bool Create(const QByteArray& bytes) const
    {
        const int fd = ::open(raw.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        const bool bWritten = fd >= 0 && ::write(fd, bytes.constData(), bytes.size()) == bytes.size();
        return ::close(fd) == 0 && bWritten;
    }

    QByteArray raw;
    QString strDecoded;
};
