#pragma once

#include <QDate>
#include <QDialog>

class QCalendarWidget;
class QLineEdit;

namespace orvex {

class Relogio;

// The single-date prompt: a date field, a month calendar and the caller's
// question in the footer. Ok returns the field's date (the calendar's day
// when the field holds no valid date); Esc returns 1 January 1800.
//
//     const QDate d = frmselecionadata::pergunta(QStringLiteral("Vencimento de parcela"), vencimento, relogio, this);
//     if (d != frmselecionadata::cancelada)
//         vencimento = d;
class frmselecionadata final : public QDialog
{
    Q_OBJECT

public:
    // What a cancelled prompt returns: a valid date, so a caller must compare
    // with it and never store it as a chosen date.
    static inline const QDate cancelada{1800, 1, 1};

    frmselecionadata(const QString &pergunta, const QDate &proposta, const Relogio &relogio, QWidget *pai = nullptr);

    // Shows the prompt modally with the proposed date in the field.
    static QDate pergunta(const QString &pergunta, const QDate &proposta, const Relogio &relogio,
                          QWidget *pai = nullptr);

    // The date in the field when it is valid, otherwise today.
    QDate data() const;

    QLineEdit *campoData() const { return m_campo; }
    QCalendarWidget *calendario() const { return m_calendario; }

    void accept() override;
    void reject() override;

private:
    QDate dataDoCampo() const;
    void escreve(const QDate &dia);

    const Relogio &m_relogio;
    QLineEdit *m_campo;
    QCalendarWidget *m_calendario;
};

} // namespace orvex
