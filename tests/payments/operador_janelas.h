#pragma once

// Acting on the payment windows as they open, from a timer, the way an
// operator would: each step waits for its window (and for it to be ready).
#include "payments/frmtefpaygo.h"

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <deque>
#include <functional>

namespace orvex::teste {

// Acts on the modal windows as they come, one step after another: each step
// waits until its window is the active one (and ready, when it says so).
class OperadorDeJanelas
{
public:
    using Pronta = std::function<bool(QDialog *)>;
    OperadorDeJanelas()
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (m_passos.empty())
                return;
            auto *janela = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            auto &[nome, pronta, acao] = m_passos.front();
            if (!janela || janela->objectName() != nome || (pronta && !pronta(janela)))
                return;
            auto feita = std::move(acao);
            m_passos.pop_front();
            feita(janela);
        });
        m_timer.start(10);
    }
    void quando(const QString &nome, std::function<void(QDialog *)> acao, Pronta pronta = {})
    {
        m_passos.push_back({nome, std::move(pronta), std::move(acao)});
    }
    // The TEF window showing its retry button: Enter pays again.
    void tentaDeNovo()
    {
        quando(QStringLiteral("frmtefpaygo"), [](QDialog *j) { QTest::keyClick(j, Qt::Key_Return); },
               [](QDialog *j) { return static_cast<frmtefpaygo *>(j)->botaoTentar()->isVisible(); });
    }
    // The TEF window with its buttons: Esc leaves it.
    void desiste()
    {
        quando(QStringLiteral("frmtefpaygo"), [](QDialog *j) { QTest::keyClick(j, Qt::Key_Escape); },
               [](QDialog *j) { return static_cast<frmtefpaygo *>(j)->botaoTentar()->isVisible(); });
    }
    std::size_t pendentes() const { return m_passos.size(); }

private:
    struct Passo {
        QString nome;
        Pronta pronta;
        std::function<void(QDialog *)> acao;
    };
    std::deque<Passo> m_passos;
    QTimer m_timer;
};

} // namespace orvex::teste
