#pragma once

// A whole cash sale through the real windows, the same on both engines: the
// customer chosen, three products scanned (one weighed label, one discounted
// below its minimum under permission), part paid on two instalments and the
// rest in cash with change, the closing, and the receipt as the printer got it.
#include "execucao_terminal.h"

#include "data/cp1252.h"
#include "sale/linhas_venda.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTableView>
#include <QTimer>

namespace orvex::teste {

// The shop and the terminal of the sale: Ana (login ANA / 1234, code 1) may
// give discounts, finish and release sales below their minimum.
inline void preparaVendaCompleta(const Banco &loja, const Banco &local)
{
    ASSERT_TRUE(local.executa(QStringLiteral("UPDATE path SET OX_formaoperacao = 1, OX_formatroco = 'DINHEIRO', "
                                             "OX_Imprimir_Cupom_Automatico = ?, OX_Nome_Impressora_80mm = 'captura'"),
                              {true}));
    ASSERT_TRUE(loja.executa(QStringLiteral("UPDATE sistema SET balanca_mascara_leitura = '2CCCCC0TTTTTD'")));
    ASSERT_TRUE(loja.executa(QStringLiteral("INSERT INTO acessos (codigo, acesso) VALUES (1, 236), (1, 238), (1, 241)")));
    ASSERT_TRUE(loja.executa(QStringLiteral("INSERT INTO cliente (codigo, nome) VALUES (7, 'MARIA')")));
    ASSERT_TRUE(loja.executa(QStringLiteral("INSERT INTO formas (codigo, descricao, evento, atalho) VALUES "
                                         "(1, 'DINHEIRO', 0, 'D'), (2, 'CREDIARIO', 1, 'R')")));
    ASSERT_TRUE(loja.executa(QStringLiteral(
        "INSERT INTO produtos (codigo, ref, barra, descricao, un, venda, desconto, qtde, codigo_balanca) VALUES "
        "(1, 'MART27', '7891000315507', 'MARTELO', 'UN', 40, 5, 10, NULL), "
        "(2, 'CABO1', '7894900011517', 'CABO USB', 'UN', 10, 0, 10, NULL), "
        "(3, 'BAN', NULL, 'BANANA', 'KG', 5, 0, 10, 123)")));
}

// The sale, from the started terminal whose working folder is `pasta`.
inline void fazVendaCompleta(Execucao &execucao, const QString &pasta)
{
    // The sale's moment is the terminal's clock, not the wall clock.
    const QDateTime momento(QDate::currentDate(), QTime(3, 4, 5));
    execucao.relogio.ajusta(momento);
    QLineEdit *produto = execucao.janela.campoProduto();
    auto digita = [produto](const QString &texto) {
        QTest::keyClicks(produto, texto);
        QTest::keyClick(produto, Qt::Key_Return);
    };
    QTest::keyClicks(produto, QStringLiteral("7"));
    QTest::keyClick(produto, Qt::Key_F2);
    digita(QStringLiteral("10-7891000315507")); // 36,00: below the minimum, allowed by Ana's right 236
    digita(QStringLiteral("2*7894900011517"));  // 20,00
    digita(QStringLiteral("2001230007355"));    // 7,35 of bananas
    ASSERT_EQ(execucao.janela.grade()->model()->rowCount(), 3);
    EXPECT_EQ(execucao.janela.campo("edtpgto")->text().trimmed(), QStringLiteral("63,35"));

    const QString impressos = QDir(pasta).filePath(QStringLiteral("impressos"));
    Roteiro venda;
    // The sale is below its minimum: the list asks, and Ana may release it (241).
    venda.quando(QStringLiteral("frmalerta2"), tecla(Qt::Key_Return));
    venda.quando(QStringLiteral("frmfimg"), [](QWidget *dlg) {
        auto campo = [dlg](const char *nome) { return dlg->findChild<QLineEdit *>(QString::fromLatin1(nome)); };
        QLineEdit *valor = campo("edtpgto");
        valor->selectAll();
        QTest::keyClicks(valor, QStringLiteral("40r")); // 40,00 on the customer's account
        QTest::keyClick(campo("edtplano"), Qt::Key_Return);
        for (const char *nome : {"edtqtde", "edtprazo", "edtinicio"}) {
            QTest::keyClicks(campo(nome), nome == std::string("edtqtde") ? QStringLiteral("2") : QStringLiteral("30"));
            QTest::keyClick(campo(nome), Qt::Key_Return);
        }
        valor->selectAll();
        QTest::keyClicks(valor, QStringLiteral("30d")); // the rest in cash: 6,65 change
        QTest::keyClick(dlg, Qt::Key_F12);
    });
    venda.quando(QStringLiteral("frmfimvenda"), [impressos](QWidget *dlg) {
        // The automatic receipt comes first (in remote mode it reads the term
        // through the file server): the keys follow once it is printed,
        // without holding up the window's own work meanwhile.
        auto *espera = new QTimer(dlg);
        QElapsedTimer desde;
        desde.start();
        QObject::connect(espera, &QTimer::timeout, dlg, [dlg, impressos, espera, desde] {
            const bool impresso = !QDir(impressos).entryList(QDir::Files).isEmpty();
            if (!impresso && desde.elapsed() < 5000)
                return;
            espera->stop();
            EXPECT_TRUE(impresso) << "o comprovante não foi impresso";
            QTest::keyClick(dlg, Qt::Key_Q); // the pick-up ticket: two slips
            QTest::keyClick(dlg, Qt::Key_Escape);
        });
        espera->start(10);
    });
    venda.comeca();
    QTest::keyClick(produto, Qt::Key_F5);
    EXPECT_TRUE(venda.cumprido());

    // The shop's records of the sale.
    const Banco &loja = execucao.dm.banco();
    auto valor = [&loja](const QString &sql) {
        auto q = loja.consulta(sql);
        return q && q->next() ? q->value(0) : QVariant();
    };
    EXPECT_DOUBLE_EQ(valor(QStringLiteral("SELECT total FROM cupom WHERE numero = 1")).toDouble(), 63.35);
    EXPECT_EQ(valor(QStringLiteral("SELECT codigo FROM cupom WHERE numero = 1")).toInt(), 7);
    EXPECT_EQ(valor(QStringLiteral("SELECT data FROM cupom WHERE numero = 1")).toDate(), momento.date());
    EXPECT_EQ(valor(QStringLiteral("SELECT hora FROM cupom WHERE numero = 1")).toTime(), momento.time());
    EXPECT_EQ(valor(QStringLiteral("SELECT count(*) FROM cupom1 WHERE numero = 1")).toInt(), 3);
    EXPECT_DOUBLE_EQ(valor(QStringLiteral("SELECT desconto FROM cupom1 WHERE codigo = 1")).toDouble(), 10);
    EXPECT_EQ(valor(QStringLiteral("SELECT count(*) FROM cr WHERE cupom = 1 AND valor = 20")).toInt(), 2);
    EXPECT_DOUBLE_EQ(valor(QStringLiteral("SELECT entrada FROM pdv1 WHERE status = 1")).toDouble(), 23.35);
    EXPECT_DOUBLE_EQ(valor(QStringLiteral("SELECT qtde FROM produtos WHERE codigo = 3")).toDouble(), 8.53);
    EXPECT_TRUE(execucao.janela.venda().linhas().isEmpty());

    // The receipt as the printer got it.
    const QStringList arquivos = QDir(impressos).entryList(QDir::Files, QDir::Name);
    ASSERT_EQ(arquivos.size(), 3);
    const auto leImpresso = [&](int i) {
        QFile f(QDir(impressos).filePath(arquivos.at(i)));
        return f.open(QIODevice::ReadOnly) ? de_cp1252(f.readAll()).split(QStringLiteral("\r\n")) : QStringList();
    };
    EXPECT_TRUE(leImpresso(1).contains(QStringLiteral("Nro........: 001")));
    EXPECT_TRUE(leImpresso(2).contains(QStringLiteral("Cliente....: 7 MARIA")));
    const QStringList impresso = leImpresso(0);
    const QString vencimento1 = momento.date().addDays(30).toString(QStringLiteral("dd/MM/yyyy"));
    const QString vencimento2 = momento.date().addDays(60).toString(QStringLiteral("dd/MM/yyyy"));
    for (const QString &linha : {QStringLiteral("Nro.......:000001"), QStringLiteral("Cliente...:7 MARIA"),
                                 QStringLiteral("1,000   x MARTELO                    UN"),
                                 QStringLiteral("         MART27 R$          40,00 -10,00% =          36,00"),
                                 QStringLiteral("1,470   x BANANA                     KG"),
                                 QStringLiteral(" Total           --->          67,35"),
                                 QStringLiteral(" Desconto        --->           4,00"),
                                 QStringLiteral(" Valor liquido   --->          63,35"),
                                 QStringLiteral("DINHEIRO        *>PAGO<*           30,00"),
                                 QStringLiteral("CREDIARIO        ") + vencimento1 + QStringLiteral("           20,00"),
                                 QStringLiteral("CREDIARIO        ") + vencimento2 + QStringLiteral("           20,00"),
                                 QStringLiteral(" Pagamentos -> R$          70,00"),
                                 QStringLiteral(" Troco ------> R$           6,65")})
        EXPECT_TRUE(impresso.contains(linha)) << linha.toStdString() << "\n" << impresso.join(u'\n').toStdString();
}

} // namespace orvex::teste
