#pragma once

#include <QDateTime>

// Where the engine and the computations take the time from: the system clock in the
// programs, a fixed time in tests and in `sorvani judge --at`.
class Clock
{
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
};

class SystemClock final : public Clock
{
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
};

class FixedClock final : public Clock
{
public:
    explicit FixedClock(const QDateTime &at = {}) : m_at(at) {}
    void set(const QDateTime &at) { m_at = at; }
    QDateTime now() const override { return m_at; }

private:
    QDateTime m_at;
};
