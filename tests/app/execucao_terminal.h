#pragma once

// Runs of the terminal program inside a window test: the real sale screen,
// its dialogs answered by a script, wired as main() wires it.
#include "app/frmprinc.h"
#include "app/programa.h"
#include "cash/turnos.h"
#include "data/dm.h"
#include "data/maquina.h"
#include "data/relogio.h"
#include "data/sessao.h"
#include "net/arquivos.h"
#include "print/spooler.h"
#include "print/terminal.h"
#include "ui/interacao_janelas.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QPointer>
#include <QTimer>

#include <deque>
#include <functional>
#include <memory>

namespace orvex::teste {

// Answers the modal dialogs as they open, in order: each step waits for a
// dialog with its object name and types into it. A dialog nobody expected is
// closed after a while, so a wrong path fails instead of hanging.
class Roteiro
{
public:
    using Acao = std::function<void(QWidget *)>;
    void quando(const QString &dialogo, Acao acao) { m_passos.push_back({dialogo, std::move(acao)}); }
    // A dialog answered whenever it opens, outside the order of the steps.
    void sempre(const QString &dialogo, Acao acao) { m_sempre.insert(dialogo, std::move(acao)); }
    // A dialog that may come and go between the steps (a wait window) without being one.
    void ignora(const QString &dialogo) { m_ignorados << dialogo; }
    // The steps of `outro` after these.
    void segue(Roteiro &outro)
    {
        for (auto &passo : outro.m_passos)
            m_passos.push_back(std::move(passo));
        outro.m_passos.clear();
        m_ignorados << outro.m_ignorados;
        m_sempre.insert(outro.m_sempre);
    }
    void comeca()
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            QWidget *w = QApplication::activeModalWidget();
            if (!w || w == m_ultimo || m_ignorados.contains(w->objectName()))
                return;
            if ((m_passos.empty() || w->objectName() != m_passos.front().first) && m_sempre.contains(w->objectName())) {
                m_ultimo = w;
                m_sempre.value(w->objectName())(w);
                return;
            }
            if (m_passos.empty() || w->objectName() != m_passos.front().first) {
                if (w != m_inesperado) {
                    m_inesperado = w;
                    m_desde.start();
                } else if (m_desde.elapsed() > 3000) {
                    ADD_FAILURE() << "diálogo inesperado: " << w->objectName().toStdString();
                    w->close();
                }
                return;
            }
            m_ultimo = w;
            auto passo = std::move(m_passos.front());
            m_passos.pop_front();
            passo.second(w);
        });
        m_timer.start(5);
    }
    bool cumprido() const { return m_passos.empty(); }

private:
    std::deque<std::pair<QString, Acao>> m_passos;
    QStringList m_ignorados;
    QHash<QString, Acao> m_sempre;
    QTimer m_timer;
    // Guarded: the next dialog may be built where the last one was freed.
    QPointer<QWidget> m_ultimo;
    QPointer<QWidget> m_inesperado;
    QElapsedTimer m_desde;
};

inline void digitaLogin(QWidget *dlg, const QString &usuario, const QString &senha)
{
    auto *edtusuario = dlg->findChild<QLineEdit *>(QStringLiteral("edtusuario"));
    auto *edtsenha = dlg->findChild<QLineEdit *>(QStringLiteral("edtsenha"));
    QTest::keyClicks(edtusuario, usuario);
    QTest::keyClick(edtusuario, Qt::Key_Return);
    QTest::keyClicks(edtsenha, senha);
    QTest::keyClick(edtsenha, Qt::Key_Return);
}

inline Roteiro::Acao login(const QString &usuario, const QString &senha)
{
    return [=](QWidget *dlg) { digitaLogin(dlg, usuario, senha); };
}

inline Roteiro::Acao tecla(Qt::Key k)
{
    return [k](QWidget *dlg) { QTest::keyClick(dlg, k); };
}

// Keeps the alert's message and answers it with a key.
inline Roteiro::Acao guardaEResponde(QString *mensagem, Qt::Key k)
{
    return [=](QWidget *dlg) {
        *mensagem = dlg->findChildren<QLabel *>().value(0)->text();
        QTest::keyClick(dlg, k);
    };
}

// The terminal of one run, opened by the program's factory; the run cannot
// go on without it.
inline std::unique_ptr<Terminal> abreTerminalDaExecucao(const QString &pasta, const QString &nome, Interacao &interacao,
                                                        const Relogio &relogio, Spooler &spooler)
{
    QString erro;
    auto t = Terminal::abre({.pasta = pasta, .nome = nome, .ip = QStringLiteral("127.0.0.1"), .interacao = interacao,
                             .relogio = relogio, .spooler = spooler},
                            &erro);
    if (!t)
        qFatal("o terminal não abriu: %s", qPrintable(erro));
    return t;
}

// The run's clock: the system's, until a test sets the moment.
class RelogioDaExecucao final : public Relogio
{
public:
    QDateTime agora() const override { return m_momento.value_or(QDateTime::currentDateTime()); }
    void ajusta(const QDateTime &momento) { m_momento = momento; }

private:
    std::optional<QDateTime> m_momento;
};

// One run of the program, wired by the program's own wiring: the terminal
// and the sale screen with everything it opens.
struct Execucao {
    RelogioDaExecucao relogio;
    InteracaoJanelas interacao;
    SpoolerCaptura captura; // every printed job is a file of the folder "impressos"
    std::unique_ptr<Terminal> terminal;
    Dm &dm;
    Sessao &sessao;
    ArquivosDados *arquivos;
    ProgramaTerminal programa;
    const Turnos &turnos;
    frmprinc &janela;
    Execucao(const QString &pasta, const QString &nome, std::function<bool()> outra)
        : captura(QDir(pasta).filePath(QStringLiteral("impressos")))
        , terminal(abreTerminalDaExecucao(pasta, nome, interacao, relogio, captura))
        , dm(terminal->dm())
        , sessao(terminal->sessao())
        , arquivos(&terminal->arquivos())
        , programa(*terminal, interacao, std::move(outra))
        , turnos(programa.turnos())
        , janela(programa.janela())
    {
    }
};

// Opens the terminal, starts the window with the dialogs answered by the
// script, and returns once the start-up is over.
inline std::unique_ptr<Execucao> executa(const QString &pasta, Roteiro &roteiro,
                                         std::function<bool()> outra = [] { return false; },
                                         const QString &nome = nome_computador())
{
    auto e = std::make_unique<Execucao>(pasta, nome, std::move(outra));
    e->janela.show();
    roteiro.comeca();
    e->janela.iniciar();
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_TRUE(roteiro.cumprido());
    return e;
}

} // namespace orvex::teste
