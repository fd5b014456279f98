// Draws numbers from a counter and prints them, one per line; run as two
// processes at once by the counter test.
//   sorteador N arquivo.db            (SQLite)
//   sorteador N host porta banco usuario   (PostgreSQL; password in ORVEX_TEST_PG_PASSWORD)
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
    if (args.size() < 3)
        return 2;
    Conexao c;
    if (args.size() == 3) {
        c.arquivo = args.at(2);
    } else {
        c.motor = Motor::PostgreSQL;
        c.host = args.at(2);
        c.porta = args.at(3).toInt();
        c.banco = args.at(4);
        c.usuario = args.at(5);
        c.senha = QProcessEnvironment::systemEnvironment().value(QStringLiteral("ORVEX_TEST_PG_PASSWORD"));
    }
    Banco banco(esquemaLoja());
    QString erro;
    if (!banco.abre(c, false, &erro)) {
        fprintf(stderr, "%s\n", qPrintable(erro));
        return 1;
    }
    const int n = args.at(1).toInt();
    for (int i = 0; i < n; ++i) {
        const auto numero = proximo_sequencial(banco, Contador::CUPOM, &erro);
        if (!numero) {
            fprintf(stderr, "%s\n", qPrintable(erro));
            return 1;
        }
        printf("%d\n", *numero);
    }
    return 0;
}
