#pragma once

#include <QDateTime>

namespace orvex {

// The terminal's clock. Offers, interest, birthdays and log lines read the
// time from here, so tests can set it.
class Relogio
{
public:
    virtual ~Relogio() = default;
    virtual QDateTime agora() const = 0;
    QDate hoje() const { return agora().date(); }
};

class RelogioSistema final : public Relogio
{
public:
    QDateTime agora() const override { return QDateTime::currentDateTime(); }
};

class RelogioFixo final : public Relogio
{
public:
    explicit RelogioFixo(const QDateTime &momento) : m_momento(momento) {}
    QDateTime agora() const override { return m_momento; }
    void ajusta(const QDateTime &momento) { m_momento = momento; }

private:
    QDateTime m_momento;
};

} // namespace orvex
