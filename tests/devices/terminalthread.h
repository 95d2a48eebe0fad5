#pragma once

#include "simulatedterminal.h"

#include <QMutex>
#include <QThread>
#include <QWaitCondition>

// A simulated terminal on a thread of its own, so that a test thread blocked in a TCZKEM call
// does not stop it from answering. Everything it is made to do is recorded.
class TerminalThread
{
public:
    TerminalThread()
    {
        m_context.moveToThread(&m_thread);
        m_thread.start();
        inThread([this] {
            m_terminal = new SimulatedTerminal;
            m_terminal->start();
            m_port = m_terminal->port();
            QObject::connect(m_terminal, &SimulatedTerminal::activity, m_terminal,
                             [this](quint16, const QString &what) {
                                 QMutexLocker lock(&m_mutex);
                                 m_activity << what;
                                 m_grown.wakeAll();
                             });
        });
    }
    ~TerminalThread()
    {
        inThread([this] { delete m_terminal; });
        m_thread.quit();
        m_thread.wait();
    }

    quint16 port() const { return m_port; }
    bool swipe(const QString &enroll)
    {
        bool linked = false;
        inThread([&] { linked = m_terminal->swipe(enroll); });
        return linked;
    }
    void setDown(bool down)
    {
        inThread([&] { m_terminal->setDown(down); });
    }
    void setScreenFlag(int flag)
    {
        inThread([&] { m_terminal->setScreenFlag(flag); });
    }
    void setBehaviour(SimulatedTerminal::Behaviour behaviour)
    {
        inThread([&] { m_terminal->setBehaviour(behaviour); });
    }
    void sendRaw(const QByteArray &bytes)
    {
        inThread([&] { m_terminal->sendRaw(bytes); });
    }

    QStringList activity() const
    {
        QMutexLocker lock(&m_mutex);
        return m_activity;
    }
    // Waits (up to 5 s) until at least `count` lines are recorded, and takes them all.
    QStringList takeActivity(int count)
    {
        QMutexLocker lock(&m_mutex);
        QDeadlineTimer deadline(5000);
        while (m_activity.size() < count && m_grown.wait(&m_mutex, deadline)) {
        }
        return std::exchange(m_activity, {});
    }

    template<typename F>
    void inThread(F f)
    {
        QMetaObject::invokeMethod(&m_context, f, Qt::BlockingQueuedConnection);
    }

private:
    QThread m_thread;
    QObject m_context;
    SimulatedTerminal *m_terminal = nullptr;
    quint16 m_port = 0;
    mutable QMutex m_mutex;
    QWaitCondition m_grown;
    QStringList m_activity;
};
