// Draws numbers from a counter (the sales' sequence, "cupom", or the NFC-e
// numbers, "nfce") and prints them, one per line; run as two processes at
// once by the counter test.
//   sorteador CONTADOR N arquivo.db            (SQLite)
//   sorteador CONTADOR N host porta banco usuario   (PostgreSQL; password in ORVEX_TEST_PG_PASSWORD)
#include "data/banco.h"
#include "data/contadores.h"

#include <QCoreApplication>
#include <QProcessEnvironment>

#include <cstdio>

using namespace orvex;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 4)
        return 2;
    const bool nfce = args.at(1) == u"nfce";
    Conexao c;
    if (args.size() == 4) {
        c.arquivo = args.at(3);
    } else {
        c.motor = Motor::PostgreSQL;
        c.host = args.at(3);
        c.porta = args.at(4).toInt();
        c.banco = args.at(5);
        c.usuario = args.at(6);
        c.senha = QProcessEnvironment::systemEnvironment().value(QStringLiteral("ORVEX_TEST_PG_PASSWORD"));
    }
    Banco banco(esquemaLoja());
    QString erro;
    if (!banco.abre(c, false, &erro)) {
        fprintf(stderr, "%s\n", qPrintable(erro));
        return 1;
    }
    const int n = args.at(2).toInt();
    for (int i = 0; i < n; ++i) {
        const auto numero = nfce ? proximo_numero_nfce(banco, true, &erro) : proximo_sequencial(banco, Contador::CUPOM, &erro);
        if (!numero) {
            fprintf(stderr, "%s\n", qPrintable(erro));
            return 1;
        }
        printf("%d\n", *numero);
    }
    return 0;
}
