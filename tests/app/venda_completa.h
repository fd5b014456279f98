#pragma once

// A whole cash sale through the real windows, the same on both engines: the
// customer chosen, three products scanned (one weighed label, one discounted
// below its minimum under permission), part paid on two instalments and the
// rest in cash with change, the closing, and the receipt as the printer got it.
#include "execucao_terminal.h"

#include "admin/nfce.h"
#include "data/cp1252.h"
#include "fiscal/certificado.h"
#include "data/funcoes.h"
#include "sale/linhas_venda.h"
#include "sale/valores_venda.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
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
    ASSERT_TRUE(loja.executa(QStringLiteral("UPDATE formas SET atalho = 'R' WHERE descricao = 'CREDIARIO'")));
    ASSERT_TRUE(loja.executa(QStringLiteral(
        "INSERT INTO produtos (codigo, ref, barra, descricao, un, venda, desconto, qtde, codigo_balanca) VALUES "
        "(1, 'MART27', '7891000315507', 'MARTELO', 'UN', 40, 5, 10, NULL), "
        "(2, 'CABO1', '7894900011517', 'CABO USB', 'UN', 10, 0, 10, NULL), "
        "(3, 'BAN', NULL, 'BANANA', 'KG', 5, 0, 10, 123)")));
}

// The step of the closed sale's documents window on the terminal whose
// working folder is `pasta`: the automatic receipt comes
// first (in remote mode it reads the term through the file server); `teclas`
// follow once it is printed, without holding up the window's own work
// meanwhile, and Esc leaves.
inline Roteiro::Acao aposOComprovante(const QString &pasta, std::function<void(QWidget *)> teclas = {})
{
    const QString impressos = QDir(pasta).filePath(QStringLiteral("impressos"));
    return [impressos, teclas](QWidget *dlg) {
        auto *espera = new QTimer(dlg);
        QElapsedTimer desde;
        desde.start();
        QObject::connect(espera, &QTimer::timeout, dlg, [dlg, impressos, espera, desde, teclas] {
            const bool impresso = !QDir(impressos).entryList(QDir::Files).isEmpty();
            if (!impresso && desde.elapsed() < 5000)
                return;
            espera->stop();
            EXPECT_TRUE(impresso) << "o comprovante não foi impresso";
            if (teclas)
                teclas(dlg);
            QTest::keyClick(dlg, Qt::Key_Escape);
        });
        espera->start(10);
    };
}

// The printed files of the terminal whose working folder is `pasta`, in order, as lines.
inline QList<QStringList> impressos(const QString &pasta)
{
    const QDir dir(QDir(pasta).filePath(QStringLiteral("impressos")));
    QList<QStringList> lista;
    for (const QString &arquivo : dir.entryList(QDir::Files, QDir::Name)) {
        QFile f(dir.filePath(arquivo));
        lista << (f.open(QIODevice::ReadOnly) ? de_cp1252(f.readAll()).split(QStringLiteral("\r\n")) : QStringList());
    }
    return lista;
}

// The stored sale `venda` becomes an NFC-e the official schema accepts, built
// headless from the terminal's folder as a back office would: the shop gets
// its fiscal data and the terminal a test certificate first.
inline void confereNfce(const Banco &loja, const QString &pasta, qlonglong venda)
{
    ASSERT_TRUE(loja.executa(QStringLiteral("UPDATE sistema SET razao = 'EMPRESA EXEMPLO LTDA', cnpj = '11222333000181', "
                                            "ie = '111111111119', uf = 'SP', cidade = 'Campinas', endereco = 'RUA A', "
                                            "nro = '1', bairro = 'CENTRO', cep = '13010100'")));
    ASSERT_TRUE(loja.executa(QStringLiteral("INSERT INTO cidades (id, codigouf, uf, codigo, cidade) VALUES "
                                            "('3509502', '35', 'SP', 1, 'Campinas')")));
    ASSERT_TRUE(loja.executa(QStringLiteral("INSERT INTO confignf (operacao, crt, NFCE_sem_ST_Cfop, NFCE_sem_ST_Cst, "
                                            "NFCE_token, NFCE_id_token) VALUES (0, 0, '102', '102', "
                                            "'CSC0DE0TESTE00000000000000000000000', '000001')")));
    DadosCertificadoTeste d;
    d.cnpj = QStringLiteral("11222333000181");
    d.razaoSocial = QStringLiteral("EMPRESA EXEMPLO LTDA");
    d.pasta = QDir(pasta).filePath(QStringLiteral("certificado"));
    d.senha = QStringLiteral("senha-do-teste");
    QString erro;
    ASSERT_TRUE(QDir().mkpath(d.pasta) && gera_certificado_teste(d, &erro)) << erro.toStdString();
    {
        Dm dm(pasta);
        ASSERT_TRUE(dm.abre(&erro)) << erro.toStdString();
        ASSERT_TRUE(dm.local().executa(QStringLiteral("UPDATE path SET tipo_certificado = 1, Pasta_arquivo_PFX = ?, "
                                                      "Senha_Certificado_PFX = ?"),
                                       {QDir(d.pasta).filePath(QStringLiteral("certificado.pfx")), d.senha}));
    }
    const QString arquivo = QDir(pasta).filePath(QStringLiteral("nfce.xml"));
    QString relato;
    ASSERT_TRUE(admin::geraNfce(pasta, venda, arquivo, &relato, &erro)) << erro.toStdString();
    // The xmlsec1 command line verifies the signature against the test CA.
    QProcess xmlsec;
    xmlsec.setProcessChannelMode(QProcess::MergedChannels);
    xmlsec.start(QStringLiteral("xmlsec1"), {QStringLiteral("--verify"), QStringLiteral("--trusted-pem"),
                                             QDir(d.pasta).filePath(QStringLiteral("ac.pem")), QStringLiteral("--id-attr:Id"),
                                             QStringLiteral("infNFe"), arquivo});
    ASSERT_TRUE(xmlsec.waitForFinished(30000));
    EXPECT_EQ(xmlsec.exitCode(), 0) << xmlsec.readAll().toStdString();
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
    venda.quando(QStringLiteral("frmfimvenda"), aposOComprovante(pasta, [](QWidget *dlg) {
                     QTest::keyClick(dlg, Qt::Key_Q); // the pick-up ticket: two slips
                 }));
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
    const QList<QStringList> arquivos = impressos(pasta);
    ASSERT_EQ(arquivos.size(), 3);
    EXPECT_TRUE(arquivos.at(1).contains(QStringLiteral("Nro........: 001")));
    EXPECT_TRUE(arquivos.at(2).contains(QStringLiteral("Cliente....: 7 MARIA")));
    const QStringList &impresso = arquivos.at(0);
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
    confereNfce(loja, pasta, 1);
}

// A sale of awkward lines, made to show one total everywhere: on the
// screen, in the payment window, in the stored sale and on the receipt. The
// lines: 3 × 10,91 at 5 % (31,0935), one plain line of 10,14 and one of
// 29,15, 0,501 kg at 12,99 (6,50799), a gift at 100 %, and last 3 × a price
// of 1/3. The payment window then raises the total to 80,00 (on the last line).
inline void preparaVendaEmCentavos(const Banco &loja, const Banco &local)
{
    ASSERT_TRUE(local.executa(QStringLiteral("UPDATE path SET OX_formaoperacao = 1, OX_formatroco = 'DINHEIRO', "
                                             "OX_Imprimir_Cupom_Automatico = ?, OX_Nome_Impressora_80mm = 'captura'"),
                              {true}));
    ASSERT_TRUE(loja.executa(QStringLiteral("INSERT INTO acessos (codigo, acesso) VALUES (1, 236), (1, 238), (1, 241)")));
    ASSERT_TRUE(loja.executa(QStringLiteral("INSERT INTO produtos (codigo, ref, descricao, un, venda, desconto, qtde) VALUES "
                                            "(1, 'AREIA', 'AREIA', 'UN', 10.91, 5, 10), "
                                            "(2, 'FITA', 'FITA', 'UN', 10.14, 0, 10), "
                                            "(3, 'COLA', 'COLA', 'UN', 29.15, 0, 10), "
                                            "(4, 'QUEIJO', 'QUEIJO', 'KG', 12.99, 0, 10), "
                                            "(5, 'BRINDE', 'BRINDE', 'UN', 4.99, 100, 10), "
                                            "(6, 'BALA', 'BALA', 'UN', ?, 0, 10)"),
                             {1.0 / 3.0}));
}

inline void fazVendaEmCentavos(Execucao &execucao, const QString &pasta)
{
    QLineEdit *produto = execucao.janela.campoProduto();
    for (const char *texto : {"3*5-AREIA", "FITA", "COLA", "0,501*QUEIJO", "100-BRINDE", "3*BALA"}) {
        QTest::keyClicks(produto, QString::fromLatin1(texto));
        QTest::keyClick(produto, Qt::Key_Return);
    }
    ASSERT_EQ(execucao.janela.grade()->model()->rowCount(), 6);
    EXPECT_EQ(execucao.janela.campo("edtpgto")->text().trimmed(), QStringLiteral("77,89"));
    EXPECT_EQ(execucao.janela.venda().linhas().value(0).liquido, 31.09);

    QStringList naJanela, depoisDoAcrescimo;
    Roteiro venda;
    venda.quando(QStringLiteral("frmalerta2"), tecla(Qt::Key_Return)); // the gift is below its minimum
    venda.quando(QStringLiteral("frmfimg"), [&](QWidget *dlg) {
        auto campo = [dlg](const char *nome) { return dlg->findChild<QLineEdit *>(QString::fromLatin1(nome)); };
        auto figuras = [campo] {
            QStringList f;
            for (const char *nome : {"edtvenda", "edtvldesconto_prod", "edtvltotal"})
                f << campo(nome)->text().trimmed();
            return f;
        };
        naJanela = figuras();
        // Off the script's own turn, so it can answer the dialog F5 opens.
        QTimer::singleShot(0, dlg, [&depoisDoAcrescimo, dlg, campo, figuras] {
            QTest::keyClick(dlg, Qt::Key_F5); // "Descontos": a net of 80,00 raises the last line
            depoisDoAcrescimo = figuras();
            QLineEdit *valor = campo("edtpgto");
            valor->selectAll();
            QTest::keyClicks(valor, QStringLiteral("80d"));
            QTest::keyClick(dlg, Qt::Key_F12);
        });
    });
    venda.quando(QStringLiteral("frmdetalhes"), [](QWidget *dlg) {
        auto *liquido = dlg->findChild<QLineEdit *>(QStringLiteral("edtliquido"));
        liquido->setFocus();
        liquido->selectAll();
        QTest::keyClicks(liquido, QStringLiteral("80"));
        QTest::keyClick(liquido, Qt::Key_Return);
    });
    venda.quando(QStringLiteral("frmfimvenda"), aposOComprovante(pasta));
    venda.comeca();
    QTest::keyClick(produto, Qt::Key_F5);
    EXPECT_TRUE(venda.cumprido());
    EXPECT_EQ(naJanela, (QStringList{"84,52", "6,63", "77,89"}));
    // 3 × 1/3 became 3 × 1,037: 3,11, and the gross follows the line.
    EXPECT_EQ(depoisDoAcrescimo, (QStringList{"86,63", "6,63", "80,00"}));

    // The stored sale: its head, and its lines as every reader derives them.
    const Banco &loja = execucao.dm.banco();
    auto cupom = loja.consulta(QStringLiteral("SELECT produtos, desconto, arredondamento, total FROM cupom WHERE numero = 1"));
    ASSERT_TRUE(cupom && cupom->next());
    EXPECT_DOUBLE_EQ(cupom->value(0).toDouble(), 86.63);
    EXPECT_DOUBLE_EQ(cupom->value(1).toDouble(), 6.63);
    EXPECT_DOUBLE_EQ(cupom->value(2).toDouble(), 0);
    EXPECT_DOUBLE_EQ(cupom->value(3).toDouble(), 80);
    auto itens = loja.consulta(QStringLiteral("SELECT qtde, valor, desconto FROM cupom1 WHERE numero = 1"));
    double linhas = 0;
    while (itens && itens->next())
        linhas += liquido_linha(itens->value(0).toDouble(), itens->value(1).toDouble(), itens->value(2).toDouble());
    EXPECT_DOUBLE_EQ(arredonda_abnt(linhas, 2), 80);
    auto caixa = loja.consulta(QStringLiteral("SELECT SUM(entrada) FROM pdv1"));
    ASSERT_TRUE(caixa && caixa->next());
    EXPECT_DOUBLE_EQ(caixa->value(0).toDouble(), 80);

    // The receipt: its lines add up to the net it prints.
    const QList<QStringList> arquivos = impressos(pasta);
    ASSERT_FALSE(arquivos.isEmpty());
    const QStringList &comprovante = arquivos.first();
    static const QRegularExpression totalDaLinha(QStringLiteral(" = +([0-9.]+,[0-9]{2})$"));
    QStringList totais;
    double soma = 0;
    for (const QString &linha : comprovante) {
        const auto m = totalDaLinha.match(linha);
        if (m.hasMatch()) {
            totais << m.captured(1);
            soma += QString(m.captured(1)).remove(u'.').replace(u',', u'.').toDouble();
        }
    }
    EXPECT_EQ(totais, (QStringList{"31,09", "10,14", "29,15", "6,51", "0,00", "3,11"})) << comprovante.join(u'\n').toStdString();
    EXPECT_DOUBLE_EQ(arredonda_abnt(soma, 2), 80);
    EXPECT_TRUE(comprovante.contains(QStringLiteral(" Valor liquido   --->          80,00"))) << comprovante.join(u'\n').toStdString();
    confereNfce(loja, pasta, 1);
}

} // namespace orvex::teste
