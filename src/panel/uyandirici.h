#pragma once

#include <QObject>

class QSocketNotifier;

// Wakes the thread that made it, from any thread: an eventfd counter watched by a
// socket notifier on the owner's thread. Nothing of Qt's crosses threads, and the
// counter's write and read are a hand-over that ThreadSanitizer follows; the data
// itself travels under the sender's own locks or atomics.
class Uyandirici : public QObject
{
    Q_OBJECT
public:
    explicit Uyandirici(QObject *parent = nullptr);
    ~Uyandirici() override;

    // Any thread: uyandi() will be emitted on the owner's thread (several calls may
    // come out as one).
    void uyandir();

Q_SIGNALS:
    void uyandi();

private:
    int m_fd;
    QSocketNotifier *m_notifier;
};
