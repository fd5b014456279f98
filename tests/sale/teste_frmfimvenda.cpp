// The documents window of a stored sale driven with keystrokes: each key
// its document, what the sale lacks told, the address dialog, and closing.
#include "support/ao_abrir.h"
#include "support/terminal_teste.h"

#include "print/grafico.h"
#include "print/impressao.h"
#include "print/spooler.h"
#include "sale/frmfimvenda.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace orvex;
using namespace orvex::teste;

namespace {

// A Visualizacao that only records each document's title, so the tests can read what would have
// been shown on screen.
class VisualizacaoGravada final : public Visualizacao
{
public:
    QStringList titulos;
    void visualiza(const DocumentoGrafico &documento) override { titulos << documento.titulo(); }
};

// Seeds customer 7, product 2 and sale 42 with one line of 2 × 10 and a 20 cash payment. It then
// builds the graphic printing over the recording screen.
class JanelaDocumentos : public TerminalPorMotor
{
protected:
    void SetUp() override
    {
        TerminalPorMotor::SetUp();
        // The base SetUp may skip or fail. Returning here keeps the inserts off a terminal that is
        // not usable.
        if (IsSkipped() || HasFatalFailure())
            return;
        const Banco &b = dm->banco();
        executa(b, QStringLiteral("INSERT INTO cliente (codigo, nome) VALUES (7, 'MARIA')"));
        executa(b, QStringLiteral("INSERT INTO produtos (codigo, ref, descricao, un, venda) VALUES (2, 'CB', 'CABO', 'UN', 10)"));
        // Date and time are bound as parameters. They come back in the e-mail body as "13/12/2026"
        // and "10:30:00".
        executa(b, QStringLiteral("INSERT INTO cupom (numero, data, hora, codigo, produtos, total, vendedor) "
                                  "VALUES (42, ?, ?, 7, 20, 20, 1)"),
                {QDate(2026, 12, 13), QTime(10, 30)});
        executa(b, QStringLiteral("INSERT INTO cupom1 (numero, item, codigo, qtde, valor, desconto) "
                                  "VALUES (42, 4201, 2, 2, 10, 0)"));
        executa(b, QStringLiteral("INSERT INTO cupom2 (numero, forma, evento, valor, dup) VALUES (42, 'DINHEIRO', 0, 20, '5140000042015')"));
        // Graphic documents reach tela, so with preview on, their titles land in titulos instead
        // of the spool.
        grafica = std::make_unique<ImpressaoGrafica>(dm->path(), pasta.path(), tela, operador);
    }
    // Opens the documents window on sale 42 with a summary of 20 paid of 20 and no change. The
    // false last flag is what the drawer test uses for a reprint.
    std::unique_ptr<frmfimvenda> janela()
    {
        auto j = std::make_unique<frmfimvenda>(*terminal, ExtrasDocumentos{.grafica = grafica.get()}, 42,
                                               frmfimvenda::ResumoPagamento{20, 20, 0}, false);
        j->show();
        QApplication::processEvents();
        return j;
    }
    // Lists the spooled job files, in QDir's default name order, so earlier jobs come first when
    // names sort by creation.
    QStringList impressos() const { return QDir(pasta.filePath(QStringLiteral("impressos"))).entryList(QDir::Files); }
    QByteArray impresso(const QString &job) const
    {
        QFile f(QDir(pasta.filePath(QStringLiteral("impressos"))).filePath(job));
        // Returns an empty array when the job cannot be opened, so a contains check on it fails
        // instead of crashing.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    VisualizacaoGravada tela;
    std::unique_ptr<ImpressaoGrafica> grafica;
};

} // namespace

TEST_P(JanelaDocumentos, CadaTeclaSeuDocumento)
{
    auto j = janela();
    // A letter without a document, then documents the sale lacks: told, nothing printed.
    QTest::keyClick(j.get(), Qt::Key_W);
    QTest::keyClick(j.get(), Qt::Key_H);
    QTest::keyClick(j.get(), Qt::Key_S, Qt::ShiftModifier);
    EXPECT_EQ(operador.mensagens, (QStringList{QStringLiteral("Esta receita não possui devoluções !!"),
                                               QStringLiteral("Esta receita não possui parcelamento !!")}));
    EXPECT_TRUE(impressos().isEmpty());
    // "e" prints the receipt, "q" the two slips of the pick-up ticket; the window stays.
    QTest::keyClick(j.get(), Qt::Key_E);
    QTest::keyClick(j.get(), Qt::Key_Q);
    const QStringList jobs = impressos();
    // Three jobs: one receipt and the two slips of the pick-up ticket.
    ASSERT_EQ(jobs.size(), 3);
    EXPECT_TRUE(impresso(jobs.at(0)).contains("COMPROVANTE DE VENDA"));
    EXPECT_TRUE(impresso(jobs.at(1)).contains("TIKET RETIRADA"));
    EXPECT_TRUE(impresso(jobs.at(2)).contains("TIKET RETIRADA"));
    EXPECT_TRUE(j->isVisible());

    // The delivery address typed in its dialog is stored with the sale.
    AoAbrir endereco(QStringLiteral("frmendentrega"), [](QDialog *d) {
        QTest::keyClicks(d->findChild<QLineEdit *>(QStringLiteral("edtentrega1")), QStringLiteral("rua b, 10"));
        QTest::keyClick(d, Qt::Key_Return);
    });
    QTest::keyClick(j.get(), Qt::Key_P);
    EXPECT_TRUE(endereco.abriu());
    // The stored text is in capitals, "RUA B, 10", although it was typed in lowercase.
    EXPECT_EQ(valor(QStringLiteral("SELECT enderecoentrega FROM cupom10 WHERE numero = 42")).toString(),
              QStringLiteral("RUA B, 10"));

    QTest::keyClick(j.get(), Qt::Key_Escape);
    EXPECT_FALSE(j->isVisible());
}

// The drawer opens once, with the first document right after a sale that took
// cash; a further copy, a reprint or a card sale leaves it shut.
TEST_P(JanelaDocumentos, GavetaAbreSoComOPrimeiroDocumentoDaVendaEmDinheiro)
{
    // Registers printer model 99 with a drawer sequence and a width of 48. The setting below
    // selects it and turns on the automatic receipt.
    executa(dm->local(), QStringLiteral("INSERT INTO iescpos (codigo, descricao, gaveta, largura) VALUES (99, 'EPSON', "
                                        "'27#112#0#25#250', 48)"));
    ajusta(QStringLiteral("UPDATE path SET OX_Impressora_modelo = 99, OX_Imprimir_Cupom_Automatico = ?"), {true});
    const QByteArray chute("\x1bp\x00\x19\xfa", 5);
    // Tells, for each spooled job in listing order, whether it contains chute.
    const auto gavetas = [&] {
        QList<bool> abriu;
        for (const QString &job : impressos())
            abriu << impresso(job).contains(chute);
        return abriu;
    };
    // Opens the window with the last flag true, as right after a sale. It waits up to 2000 ms for
    // the receipt that prints without a key.
    const auto fimDeVenda = [&] {
        auto j = std::make_unique<frmfimvenda>(*terminal, ExtrasDocumentos{.grafica = grafica.get()}, 42,
                                               frmfimvenda::ResumoPagamento{20, 20, 0}, true);
        const qsizetype antes = impressos().size();
        j->show();
        EXPECT_TRUE(QTest::qWaitFor([&] { return impressos().size() > antes; }, 2000)); // the receipt, by itself
        return j;
    };

    auto j = fimDeVenda();
    QTest::keyClick(j.get(), Qt::Key_E);
    // {true, false}: the automatic receipt carries chute, and the copy asked for with E does not.
    EXPECT_EQ(gavetas(), (QList<bool>{true, false}));
    j.reset();
    // With the flag false, even the first document is a reprint, so a third entry of false is
    // expected.
    j = janela(); // a reprint
    QTest::keyClick(j.get(), Qt::Key_E);
    EXPECT_EQ(gavetas(), (QList<bool>{true, false, false}));
    j.reset();

    // The payment becomes CARTAO with evento 2, so a fresh sale-end receipt must not carry chute.
    executa(dm->banco(), QStringLiteral("UPDATE cupom2 SET forma = 'CARTAO', evento = 2 WHERE numero = 42"));
    j = fimDeVenda();
    EXPECT_EQ(gavetas(), (QList<bool>{true, false, false, false}));
}

// With OX_Fechar_Tela_Documentos on, one document prints and the window then closes as accepted.
TEST_P(JanelaDocumentos, FechaDepoisDoDocumentoQuandoOTerminalPede)
{
    ajusta(QStringLiteral("UPDATE path SET OX_Fechar_Tela_Documentos = ?"), {true});
    auto j = janela();
    QTest::keyClick(j.get(), Qt::Key_R);
    ASSERT_EQ(impressos().size(), 1);
    EXPECT_TRUE(impresso(impressos().at(0)).contains(" Valor Total     --->")); // the receipt without discounts
    EXPECT_FALSE(j->isVisible());
    EXPECT_EQ(j->result(), QDialog::Accepted);
}

TEST_P(JanelaDocumentos, GraficosNaTelaQuandoHaVisualizacao)
{
    // With preview on, the graphic documents go to tela, and the spool must stay empty.
    ajusta(QStringLiteral("UPDATE path SET preview = ?"), {true});
    auto j = janela();
    QTest::keyClick(j.get(), Qt::Key_A);
    QTest::keyClick(j.get(), Qt::Key_F);
    // The larger stub receipt has a button and no key.
    for (QPushButton *b : j->findChildren<QPushButton *>())
        if (b->text() == QStringLiteral("Comprovante com canhoto - letra maior"))
            b->click();
    EXPECT_EQ(tela.titulos, (QStringList{QStringLiteral("Comprovante gráfico padrão"),
                                         QStringLiteral("Comprovante com composição"),
                                         QStringLiteral("Comprovante gráfico com canhoto letra maior")}));
    // The return receipt and the delivery guide need what this sale lacks.
    QTest::keyClick(j.get(), Qt::Key_G);
    QTest::keyClick(j.get(), Qt::Key_O);
    QTest::keyClick(j.get(), Qt::Key_L);
    // Still three titles: the keys G, O and L showed nothing while the sale lacked their data.
    EXPECT_EQ(tela.titulos.size(), 3);
    EXPECT_EQ(operador.mensagens, (QStringList{QStringLiteral("Esta receita não possui devoluções !!"),
                                               QStringLiteral("Esta venda não possui programação de entrega !"),
                                               QStringLiteral("Esta receita não possui vale compras !!")}));
    EXPECT_TRUE(impressos().isEmpty());

    // Once the sale has them, each shows.
    const Banco &b = dm->banco();
    // A return, a delivery line and a voucher for sale 42, the data the same three keys need.
    executa(b, QStringLiteral("INSERT INTO cupom14 (numero, item, qtde_devolvida) VALUES (42, 4201, 1)"));
    executa(b, QStringLiteral("INSERT INTO cupom11 (numero, item, codigo, ref, descricao, qtde) VALUES (42, 42001, 2, 'CB', 'CABO', 1)"));
    executa(b, QStringLiteral("INSERT INTO cupom6 (numero, documento, valor) VALUES (42, '5340000000422', 5)"));
    QTest::keyClick(j.get(), Qt::Key_G);
    QTest::keyClick(j.get(), Qt::Key_O);
    QTest::keyClick(j.get(), Qt::Key_L);
    EXPECT_EQ(tela.titulos.mid(3), (QStringList{QStringLiteral("Recibo de devolução"), QStringLiteral("Guia de entrega"),
                                                QStringLiteral("Vale compras")}));
    // Still three messages, so none of the second presses complained.
    EXPECT_EQ(operador.mensagens.size(), 3);
}

TEST_P(JanelaDocumentos, VendaPorEmail)
{
    // The standard receipt as a PDF in the shop's folder for them, the terminal's "temp" without one.
    const Banco &b = dm->banco();
    executa(b, QStringLiteral("INSERT INTO sistema (codigo, fantasia) VALUES (1, 'LOJA BOA')"));
    QList<EmailDocumento> emails;
    // DocumentosVenda is used without the window. enviaEmail collects each e-mail and reports
    // success.
    DocumentosVenda documentos(*terminal,
                               {.grafica = grafica.get(),
                                .enviaEmail =
                                    [&emails](const EmailDocumento &e) {
                                        emails << e;
                                        return true;
                                    }},
                               42);
    const QString pdfs = pasta.filePath(QStringLiteral("pdfs"));
    // First an empty folder, then a real one. The empty one is expected to fall back to the
    // terminal's "temp".
    for (const QString &folder : {QString(), pdfs}) {
        executa(b, QStringLiteral("DELETE FROM confignf"));
        executa(b, QStringLiteral("INSERT INTO confignf (pasta) VALUES (?)"), {folder});
        ASSERT_TRUE(documentos.email()) << operador.mensagens.join(u'|').toStdString();
        const QString esperado =
            QDir(folder.isEmpty() ? pasta.filePath(QStringLiteral("temp")) : folder).filePath(QStringLiteral("PD-42.pdf"));
        EXPECT_EQ(emails.last().anexos, QStringList{esperado});
        QFile pdf(esperado);
        ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
        // The attachment must be a real PDF file, checked by its "%PDF-" header.
        EXPECT_TRUE(pdf.readAll().startsWith("%PDF-"));
    }
    // The subject is built from the fantasia in sistema, "LOJA BOA".
    EXPECT_EQ(emails.last().assunto, QStringLiteral("Venda LOJA BOA"));
    EXPECT_EQ(emails.last().corpo, (QStringList{QStringLiteral("Venda Nr.:000042"),
                                                QStringLiteral("Data.:13/12/2026  Hora.:10:30:00"),
                                                QStringLiteral("Nome.:MARIA")}));
    EXPECT_EQ(emails.last().cliente, 7);
}

TEST_P(JanelaDocumentos, EmailDaNfceEDaNfePelasTeclas)
{
    QList<int> nfces;
    QList<qlonglong> nfes;
    frmfimvenda j(*terminal,
                  {.grafica = grafica.get(),
                   .emailNfce =
                       [&nfces](int registro) {
                           nfces << registro;
                           return true;
                       },
                   .emailNfe =
                       [&nfes](qlonglong venda) {
                           nfes << venda;
                           return true;
                       }},
                  42, std::nullopt, false);
    j.show();
    // "U" only once the sale's NFC-e was transmitted.
    QTest::keyClick(&j, Qt::Key_U);
    EXPECT_EQ(ultimaMensagem(), QStringLiteral("Não é possível enviar email sem a emissão da NFCe !!"));
    EXPECT_TRUE(nfces.isEmpty());
    const Banco &b = dm->banco();
    executa(b, QStringLiteral("UPDATE cupom SET nfce_numero = 3 WHERE numero = 42"));
    // Links sale 42 through nfce_numero 3 to NFC-e record 9, marked as transmitted.
    executa(b, QStringLiteral("INSERT INTO nfce (numero, nfce_numero, NFCE_Numero_da_Venda, NFCe_Transmitida, "
                              "arquivo_XML_Enviado) VALUES (9, 3, 42, ?, 'chave.xml')"),
            {true});
    QTest::keyClick(&j, Qt::Key_U);
    // U hands over the NFC-e record's own number, 9, not the sale or the NFC-e number.
    EXPECT_EQ(nfces, QList<int>{9});
    // "M" hands the sale to the NF-e's e-mail, which knows whether there is one.
    QTest::keyClick(&j, Qt::Key_M);
    EXPECT_EQ(nfes, QList<qlonglong>{42});
}

// Instantiates the parameterised JanelaDocumentos tests through the project macro, so each TEST_P
// runs once per parameter it supplies.
ORVEX_NOS_DOIS_MOTORES(JanelaDocumentos);
