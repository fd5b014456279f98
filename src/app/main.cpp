// orvex: the counter terminal.
#include "data/dm.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QLabel>
#include <QMainWindow>
#include <QMessageBox>
#include <QSqlQuery>
#include <QVBoxLayout>

using namespace orvex;

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("orvex"));

    QCommandLineParser args;
    args.addHelpOption();
    args.addOption({QStringLiteral("workdir"), QStringLiteral("Pasta de trabalho do terminal."), QStringLiteral("PASTA")});
    args.process(app);
    if (args.isSet(QStringLiteral("workdir")) && !QDir::setCurrent(args.value(QStringLiteral("workdir")))) {
        QMessageBox::critical(nullptr, QStringLiteral("Orvex"),
                              QStringLiteral("A pasta de trabalho não existe: %1").arg(args.value(QStringLiteral("workdir"))));
        return 1;
    }

    Dm dm(QDir::currentPath());
    QString erro;
    if (!dm.abre(&erro)) {
        QMessageBox::critical(nullptr, QStringLiteral("Orvex"), erro);
        return 1;
    }

    // The sale screen takes this window's place; for now it shows what was opened.
    QString loja;
    if (auto q = dm.banco().consulta(QStringLiteral("SELECT fantasia FROM sistema")); q && q->next())
        loja = q->value(0).toString();
    QMainWindow janela;
    janela.setWindowTitle(QStringLiteral("Orvex - %1").arg(loja));
    auto *texto = new QLabel(QStringLiteral("<h2>%1</h2><p>Terminal %2</p><p>Banco da loja: %3</p>")
                                 .arg(loja.toHtmlEscaped(), dm.path().texto(QStringLiteral("id")).toHtmlEscaped(),
                                      dm.modoLocal() ? dm.banco().nomeArquivo().toHtmlEscaped()
                                                     : QStringLiteral("servidor PostgreSQL")));
    texto->setAlignment(Qt::AlignCenter);
    janela.setCentralWidget(texto);
    janela.resize(1024, 768);
    janela.show();
    return app.exec();
}
