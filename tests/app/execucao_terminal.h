#pragma once

// Runs of the terminal program inside a window test: the real sale screen,
// its dialogs answered by a script, wired as main() wires it.
#include "app/frmprinc.h"
#include "app/janelas_venda.h"
#include "cash/turnos.h"
#include "data/dm.h"
#include "data/log.h"
#include "data/maquina.h"
#include "data/permissoes.h"
#include "data/relogio.h"
#include "data/sessao.h"
#include "net/arquivos.h"
#include "print/impressao.h"
#include "print/spooler.h"
#include "ui/interacao_janelas.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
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
    void comeca()
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            QWidget *w = QApplication::activeModalWidget();
            if (!w || w == m_ultimo)
                return;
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
    QTimer m_timer;
    QWidget *m_ultimo = nullptr;
    QWidget *m_inesperado = nullptr;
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

// One run of the program: the databases, the file routines of its settings,
// and the window.
struct Execucao {
    Dm dm;
    std::unique_ptr<ArquivosDados> arquivos;
    RelogioSistema relogio;
    InteracaoJanelas interacao;
    Sessao sessao;
    LogDiario log;
    Permissoes permissoes;
    Turnos turnos;
    ProcessarPagamentoEletronico eletronico;
    JanelasTerminal janelas;
    SpoolerCaptura captura; // every printed job is a file of the folder "impressos"
    Impressao impressao;
    frmprinc janela;
    Execucao(const QString &pasta, std::function<bool()> outra)
        : dm(pasta)
        , log(pasta, relogio, nome_computador(), sessao)
        , permissoes(dm.banco(), interacao, sessao)
        , turnos(dm.banco(), relogio, nome_computador(), QStringLiteral("127.0.0.1"))
        , janelas(dm, interacao, eletronico, nome_computador(), QStringLiteral("127.0.0.1"))
        , captura(QDir(pasta).filePath(QStringLiteral("impressos")))
        , impressao(dm.local(), dm.banco(), dm.path(), captura, interacao)
        , janela(ContextoTerminal{dm, interacao, relogio, sessao, log, permissoes, turnos, std::move(outra), nullptr,
                                  &janelas, &impressao})
    {
    }
};

// Opens the databases, starts the window with the dialogs answered by the
// script, and returns once the start-up is over.
inline std::unique_ptr<Execucao> executa(const QString &pasta, Roteiro &roteiro,
                                         std::function<bool()> outra = [] { return false; })
{
    auto e = std::make_unique<Execucao>(pasta, std::move(outra));
    QString erro;
    EXPECT_TRUE(e->dm.abre(&erro)) << erro.toStdString();
    e->arquivos = std::make_unique<ArquivosDados>(configArquivos(e->dm.path(), e->dm.pastaTrabalho()));
    e->dm.defineServidorArquivos(e->arquivos.get());
    e->interacao.defineJanela(&e->janela);
    e->janelas.defineJanela(&e->janela);
    e->janela.show();
    roteiro.comeca();
    e->janela.iniciar();
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_TRUE(roteiro.cumprido());
    return e;
}

} // namespace orvex::teste
