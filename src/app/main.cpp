// orvex: the counter terminal.
#include "frmprinc.h"
#include "janelas_venda.h"
#include "pasta_dados.h"
#include "seletor_produtos.h"

#include "cash/turnos.h"
#include "data/dm.h"
#include "data/locais.h"
#include "data/log.h"
#include "data/maquina.h"
#include "data/permissoes.h"
#include "data/relogio.h"
#include "data/sessao.h"
#include "net/arquivos.h"
#include "net/rede.h"
#include "print/cups.h"
#include "print/impressao.h"
#include "print/spooler.h"
#include "ui/interacao_janelas.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>

using namespace orvex;

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("orvex"));
    QApplication::setApplicationDisplayName(QStringLiteral("Orvex e Vendas"));
    QApplication::setApplicationVersion(QStringLiteral("0.1.0.0"));

    QCommandLineParser args;
    args.addHelpOption();
    args.addOption({QStringLiteral("workdir"), QStringLiteral("Pasta de trabalho do terminal."), QStringLiteral("PASTA")});
    args.addOption({QStringLiteral("nome-terminal"),
                    QStringLiteral("Nome deste terminal, quando vários terminais rodam na mesma máquina."),
                    QStringLiteral("NOME")});
    args.process(app);
    if (args.isSet(QStringLiteral("workdir")) && !QDir::setCurrent(args.value(QStringLiteral("workdir")))) {
        QMessageBox::critical(nullptr, QStringLiteral("Orvex"),
                              QStringLiteral("A pasta de trabalho não existe: %1").arg(args.value(QStringLiteral("workdir"))));
        return 1;
    }
    if (args.isSet(QStringLiteral("nome-terminal")))
        qputenv("ORVEX_NOME_TERMINAL", args.value(QStringLiteral("nome-terminal")).toUtf8());

    Dm dm(QDir::currentPath());
    QString erro;
    if (!dm.abre(&erro)) {
        QMessageBox::critical(nullptr, QStringLiteral("Orvex"), erro);
        return 1;
    }

    // In remote mode the start-up checks and every file of the data folder go
    // through the shop's file server.
    ArquivosDados arquivos(configArquivos(dm.path(), dm.pastaTrabalho()));
    dm.defineServidorArquivos(&arquivos);

    RelogioSistema relogio;
    InteracaoJanelas interacao;
    Sessao sessao;
    const QString terminal = nome_computador();
    LogDiario log(QDir::currentPath(), relogio, terminal, sessao);
    Permissoes permissoes(dm.banco(), interacao, sessao);
    Turnos turnos(dm.banco(), relogio, terminal, ip_local());
    const QString executavel = QFileInfo(QCoreApplication::applicationFilePath()).fileName();

    PastaDadosDoTerminal pastaDados(arquivos, [&dm] { return dm.pasta_dados(); });
    SeletorJanelas seletor(dm, interacao, relogio, sessao, pastaDados, terminal);
    // Card and PIX peers are set up by their own modules; until then none approves.
    ProcessarPagamentoEletronico eletronico;
    JanelasTerminal janelas(dm, interacao, eletronico, terminal, ip_local(), [&pastaDados](const QString &arquivo) {
        return pastaDados.leTexto(QStringLiteral("documentos"), arquivo);
    });

    // Raw jobs go to CUPS queues, or to a capture folder for a printer named "captura".
    SpoolerCups cups;
    SpoolerPorNome spooler(dm.pastaTrabalho(), cups);
    Impressao impressao(dm.local(), dm.banco(), dm.path(), spooler, interacao);

    frmprinc janela(ContextoTerminal{dm, interacao, relogio, sessao, log, permissoes, turnos,
                                     [executavel] { return processo_rodando(executavel); }, &seletor, &janelas,
                                     &impressao});
    interacao.defineJanela(&janela);
    seletor.defineJanela(&janela);
    janelas.defineJanela(&janela);
    janela.show();
    QMetaObject::invokeMethod(&janela, &frmprinc::iniciar, Qt::QueuedConnection);
    return app.exec();
}
