// The customer search, its filter window and the customer and birthday
// alerts, driven with keystrokes.
#include "cadastro_teste.h"

#include "support/ao_abrir.h"
#include "support/listas.h"
#include "support/terminal_teste.h"

#include "ui/frmbuscacli.h"
#include "ui/frmfiltrocli.h"

#include <QDesktopServices>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>

using namespace orvex;
using namespace orvex::teste;

namespace {

QString textoDe(const QWidget *janela, const char *campo)
{
    // This looks up a line edit by object name and returns its text; the field has to exist in
    // that window.
    return janela->findChild<QLineEdit *>(QString::fromLatin1(campo))->text();
}

// Stands in for the system's web browser.
class Navegador : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> abertas;
    // Q_INVOKABLE lets QDesktopServices call this slot by the name "abre" when it is given as a
    // URL handler.
    Q_INVOKABLE void abre(const QUrl &url) { abertas << url; }
};

} // namespace

class BuscaClientesNaTela : public JanelaComCadastro
{
protected:
    void SetUp() override
    {
        JanelaComCadastro::SetUp();
        // If the base setup already failed fatally, no terminal is opened.
        if (HasFatalFailure())
            return;
        // The terminal works on the disposable folder and connection, with the scripted operator,
        // the fixed clock and the print capture.
        terminal = abreTerminal(descartavel.pasta(), descartavel.conexao(), operador, relogio, captura);
        ASSERT_TRUE(terminal);
    }
    std::unique_ptr<frmbuscacli> abre(int selecionado = 0, const FiltroClientes &filtro = {})
    {
        // The window asks for notes through this lambda; only codes 3 and 4 have a note, and every
        // other code gets nullopt.
        auto observacao = [this](int codigo) {
            return observacoes.contains(codigo) ? std::optional(observacoes.value(codigo)) : std::nullopt;
        };
        auto janela = std::make_unique<frmbuscacli>(*terminal, observacao, selecionado, filtro);
        janela->show();
        // An ASSERT cannot be used in a function that returns a value, so a window that never
        // shows is only recorded here.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(janela.get()));
        return janela;
    }

    // The scripted operator collects the messages the windows show in mensagens, which the tests
    // then check.
    InteracaoRoteirizada operador;
    // Printed output is captured in the "impressos" subfolder of the disposable folder.
    SpoolerCaptura captura{QDir(descartavel.pasta()).filePath(QStringLiteral("impressos"))};
    std::unique_ptr<Terminal> terminal;
    QHash<int, QString> observacoes{{3, QStringLiteral("Paga sempre no dia 10.")},
                                    {4, QStringLiteral("Entrega só pela manhã.")}};
};

TEST_F(BuscaClientesNaTela, ParteDoNomeEEnterEscolhe)
{
    auto janela = abre();
    QTableView *grade = janela->grade();
    EXPECT_EQ(janela->windowTitle(), QStringLiteral("Pesquisa no Cadastro de Clientes"));
    EXPECT_EQ(grade->model()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Nome Fantasia"));

    // Keys typed on the grid go to the search field in upper case and move the current row to
    // customer 2.
    QTest::keyClicks(grade, QStringLiteral("maria d"));
    EXPECT_EQ(janela->campoBusca()->text(), QStringLiteral("MARIA D"));
    EXPECT_EQ(codigoAtual(grade), 2);
    QTest::keyClick(grade, Qt::Key_Return);
    EXPECT_FALSE(janela->isVisible());
    ASSERT_TRUE(janela->cliente());
    EXPECT_EQ(janela->cliente()->value(QStringLiteral("codigo")).toInt(), 2);
    // The chosen record also holds servico_codigo, so it carries the whole row and not only the
    // grid's columns.
    EXPECT_TRUE(janela->cliente()->contains(QStringLiteral("servico_codigo"))); // the whole row
    EXPECT_TRUE(operador.mensagens.isEmpty());
}

TEST_F(BuscaClientesNaTela, PalavraDaCidadeEstreitaALista)
{
    auto janela = abre();
    QTableView *grade = janela->grade();
    // A word from the city narrows the list to customer 5 instead of just moving to a row.
    QTest::keyClicks(grade, QStringLiteral("curitiba"));
    EXPECT_EQ(codigosNaGrade(grade), QList<int>{5});
    EXPECT_EQ(textoDe(janela.get(), "edtreferencia"), QStringLiteral("PERTO DA IGREJA"));
    // The search now reads "CURITIBAX" and matches nothing.
    QTest::keyClicks(grade, QStringLiteral("x")); // nothing left: no details either
    EXPECT_EQ(codigosNaGrade(grade), QList<int>{});
    EXPECT_EQ(textoDe(janela.get(), "edtreferencia"), QString());

    // F12 clears the search and brings back the full list in name order, with the first row as the
    // current one.
    QTest::keyClick(grade, Qt::Key_F12);
    EXPECT_EQ(janela->campoBusca()->text(), QString());
    EXPECT_EQ(codigosNaGrade(grade), (QList<int>{5, 1, 4, 3, 2}));
    EXPECT_EQ(codigoAtual(grade), 5);
}

TEST_F(BuscaClientesNaTela, EscNaoEscolheNada)
{
    auto janela = abre();
    QTest::keyClicks(janela->grade(), QStringLiteral("ANT"));
    ASSERT_EQ(codigoAtual(janela->grade()), 5);
    QTest::keyClick(janela->grade(), Qt::Key_Escape);
    EXPECT_FALSE(janela->isVisible());
    EXPECT_FALSE(janela->cliente());
}

TEST_F(BuscaClientesNaTela, TeclasDeOrdemMantemOClienteAtual)
{
    auto janela = abre();
    QTableView *grade = janela->grade();
    QTest::keyClicks(grade, QStringLiteral("MARIA"));
    ASSERT_EQ(codigoAtual(grade), 2);
    struct Caso {
        Qt::Key tecla;
        BuscaClientes::Ordem ordem;
        QList<int> codigos;
    };
    // Each key switches the order and checks its option, and customer 2 stays the current row.
    const Caso casos[] = {
        {Qt::Key_F7, BuscaClientes::Ordem::Codigo, {1, 2, 3, 4, 5}},
        {Qt::Key_F9, BuscaClientes::Ordem::CpfCnpj, {1, 5, 3, 2, 4}},
        {Qt::Key_F8, BuscaClientes::Ordem::Nome, {5, 1, 4, 3, 2}},
    };
    for (const Caso &c : casos) {
        QTest::keyClick(grade, c.tecla);
        EXPECT_TRUE(janela->opcaoOrdem(int(c.ordem))->isChecked()) << int(c.ordem);
        EXPECT_EQ(codigosNaGrade(grade), c.codigos) << int(c.ordem);
        EXPECT_EQ(codigoAtual(grade), 2) << int(c.ordem);
    }
}

TEST_F(BuscaClientesNaTela, AbreNoClienteSelecionadoComDetalhesEObservacao)
{
    struct Caso {
        int pedido;
        int atual;
        const char *cidade;
        QString observacao;
    };
    // A request below 1 opens on customer 1, and an unknown code opens on the first row by name,
    // which is customer 5.
    const Caso casos[] = {
        {4, 4, "SANTOS", observacoes.value(4)},
        {0, 1, "", QString()},  // below 1: the consumer
        {-3, 1, "", QString()},
        {99, 5, "CURITIBA", QString()}, // no such code: the first row
    };
    for (const Caso &c : casos) {
        auto janela = abre(c.pedido);
        EXPECT_EQ(codigoAtual(janela->grade()), c.atual) << c.pedido;
        EXPECT_EQ(textoDe(janela.get(), "edtcidade"), QString::fromUtf8(c.cidade)) << c.pedido;
        auto *memo = janela->findChild<QPlainTextEdit *>(QStringLiteral("memoobs"));
        if (!c.observacao.isEmpty())
            EXPECT_TRUE(QTest::qWaitFor([&] { return memo->toPlainText() == c.observacao; })) << c.pedido;
        else
            EXPECT_EQ(memo->toPlainText(), QString()) << c.pedido;
    }
}

// A long list is read by pages around the customer the window opens on; the
// grid's top brings the pages before it, its bottom those after it.
TEST_F(BuscaClientesNaTela, ListaLongaPorPaginasAoRedorDoCliente)
{
    {
        Transacao t(*banco);
        // This adds customers 6 to 700 with zero-padded names, such as "CLIENTE 006", in one
        // transaction.
        for (int codigo = 6; codigo <= 700; ++codigo)
            t.insere(QStringLiteral("cliente"), {{QStringLiteral("codigo"), codigo},
                                                 {QStringLiteral("nome"), QStringLiteral("CLIENTE %1").arg(codigo, 3, 10, QChar(u'0'))}});
        ASSERT_TRUE(t.commit()) << t.erro().toStdString();
    }
    auto janela = abre(450);
    QTableView *grade = janela->grade();
    EXPECT_EQ(codigoAtual(grade), 450);
    // Fewer than 400 of the 700 rows are loaded, so only pages around customer 450 have been read.
    EXPECT_LT(grade->model()->rowCount(), 400);

    // Ctrl+Home is pressed up to ten times, with a short wait each time, until the top row is code
    // 5, because each press at the top loads earlier pages.
    for (int vezes = 0; vezes < 10 && grade->model()->index(0, 0).data().toInt() != 5; ++vezes) {
        QTest::keyClick(grade, Qt::Key_Home, Qt::ControlModifier);
        QTest::qWait(10);
    }
    EXPECT_EQ(grade->model()->index(0, 0).data().toInt(), 5); // ANTÔNIO SOUZA, the first by name
    for (int vezes = 0; vezes < 10 && codigoAtual(grade) != 2; ++vezes)
        QTest::keyClick(grade, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(codigoAtual(grade), 2); // MARIA DAS GRAÇAS SILVA, the last
    // Once both ends have been reached, every one of the 700 rows is in the model.
    EXPECT_EQ(grade->model()->rowCount(), 700);
}

// A read that fails (here the table gone) is told, not shown as an empty list.
TEST_F(BuscaClientesNaTela, LeituraQueFalhaEhAvisada)
{
    auto janela = abre();
    // Renaming the table makes the next read fail.
    ASSERT_TRUE(banco->executa(QStringLiteral("ALTER TABLE cliente RENAME TO cliente_fora")));
    QTest::keyClick(janela->grade(), Qt::Key_F7);
    // Rereading by code with F7 fails and shows exactly one message.
    ASSERT_EQ(operador.mensagens.size(), 1);
    QTest::keyClicks(janela->grade(), QStringLiteral("jo"));
    // Each typed letter reads again, so at least one more message follows.
    EXPECT_GE(operador.mensagens.size(), 2);
    EXPECT_TRUE(operador.mensagens.first().contains(QStringLiteral("cliente"), Qt::CaseInsensitive))
        << operador.mensagens.first().toStdString();
}

TEST_F(BuscaClientesNaTela, EnterNumClienteComAlertaMostraOAlerta)
{
    auto janela = abre(3);
    QStringList visto;
    // The handler runs when the alert dialog opens; it records the title, trade name, web page,
    // first cell of the grid's second row and the note, then closes the alert with Esc.
    AoAbrir alerta(QStringLiteral("frmalertacli"), [&](QDialog *dlg) {
        visto << dlg->windowTitle() << textoDe(dlg, "edtfantasia") << textoDe(dlg, "edtpagina")
              << dlg->findChild<QTableView *>()->model()->index(1, 0).data().toString()
              << dlg->findChild<QPlainTextEdit *>()->toPlainText();
        QTest::keyClick(dlg, Qt::Key_Escape);
    });
    QTest::keyClick(janela->grade(), Qt::Key_Return);
    ASSERT_TRUE(alerta.abriu());
    EXPECT_EQ(visto, (QStringList{QStringLiteral("Alerta"), QStringLiteral("PADARIA PÃO QUENTE"),
                                  QStringLiteral("www.paoquente.com.br"), QStringLiteral("ZECA PEREIRA"),
                                  observacoes.value(3)}));
    // Closing the alert with Esc still chooses customer 3.
    ASSERT_TRUE(janela->cliente());
    EXPECT_EQ(janela->cliente()->value(QStringLiteral("codigo")).toInt(), 3);

    // A customer without the flag chooses without an alert.
    auto outra = abre(4);
    // This handler would reject the alert, but for customer 4 the alert must not open at all.
    AoAbrir semAlerta(QStringLiteral("frmalertacli"), [](QDialog *dlg) { dlg->reject(); });
    QTest::keyClick(outra->grade(), Qt::Key_Return);
    EXPECT_FALSE(semAlerta.abriu());
    EXPECT_TRUE(outra->cliente());
}

TEST_F(BuscaClientesNaTela, FiltroInicialFiltragemEDesfiltrar)
{
    FiltroClientes clientes;
    clientes.cliente = FiltroClientes::Marca::Sim;
    auto janela = abre(2, clientes);
    QTableView *grade = janela->grade();
    // With the customer mark set to Sim, the list holds 5, 3 and 2 in name order.
    EXPECT_EQ(codigosNaGrade(grade), (QList<int>{5, 3, 2}));

    // F10 opens on the filter in use; the suppliers of SP among the customers.
    AoAbrir filtragem(QStringLiteral("frmfiltrocli"), [](QDialog *dlg) {
        QTest::keyClicks(dlg->findChild<QLineEdit *>(QStringLiteral("edtuf")), QStringLiteral("sp"));
        QTest::keyClick(dlg, Qt::Key_F6);
        QTest::keyClick(dlg, Qt::Key_Return);
    });
    QTest::keyClick(grade, Qt::Key_F10);
    ASSERT_TRUE(filtragem.abriu());
    // Enter applies the filter from the dialog; only customer 3 passes, and its city appears in
    // the details.
    EXPECT_EQ(codigosNaGrade(grade), QList<int>{3});
    EXPECT_EQ(textoDe(janela.get(), "edtcidade"), QStringLiteral("CAMPINAS"));

    // F11 drops the filter and the search, on the same customer.
    QTest::keyClicks(grade, QStringLiteral("flores"));
    // F11 clears both the filter and the "flores" search, and customer 3 stays current.
    QTest::keyClick(grade, Qt::Key_F11);
    EXPECT_EQ(janela->campoBusca()->text(), QString());
    EXPECT_EQ(codigosNaGrade(grade), (QList<int>{5, 1, 4, 3, 2}));
    EXPECT_EQ(codigoAtual(grade), 3);
}

TEST_F(BuscaClientesNaTela, JanelaDeFiltroAbreNoFiltroEmUsoELimpa)
{
    FiltroClientes atual;
    atual.nome = QStringLiteral("JOANA");
    atual.cliente = FiltroClientes::Marca::Nao;
    frmfiltrocli janela(atual);
    janela.show();
    auto *nome = janela.findChild<QLineEdit *>(QStringLiteral("edtnome"));
    EXPECT_EQ(nome->text(), QStringLiteral("JOANA"));
    // End removes the selection, so the typed text is added after "JOANA" instead of replacing it.
    QTest::keyClick(nome, Qt::Key_End); // the text shown is selected whole
    QTest::keyClicks(nome, QStringLiteral(" d'a"));
    // " d'a" is stored in upper case as "JOANA D'A"; Down then moves to the next field, which
    // receives "100%".
    QTest::keyClick(nome, Qt::Key_Down);
    QTest::keyClicks(janela.focusWidget(), QStringLiteral("100%"));
    // After F2 the customer mark reads Sim, although the window opened on Nao.
    QTest::keyClick(&janela, Qt::Key_F2);
    FiltroClientes esperado;
    esperado.nome = QStringLiteral("JOANA D'A");
    esperado.fantasia = QStringLiteral("100%");
    esperado.cliente = FiltroClientes::Marca::Sim;
    EXPECT_EQ(janela.filtro(), esperado);

    // Clearing brings the filter back to a default-constructed FiltroClientes.
    janela.findChild<QPushButton *>(QStringLiteral("btlimpar"))->click();
    EXPECT_EQ(janela.filtro(), FiltroClientes());
    QTest::keyClick(&janela, Qt::Key_Escape);
    EXPECT_EQ(janela.result(), QDialog::Rejected);
}

TEST_F(BuscaClientesNaTela, PaginaDaInternetOuAviso)
{
    Navegador navegador;
    QDesktopServices::setUrlHandler(QStringLiteral("http"), &navegador, "abre");
    auto janela = abre(3);
    auto *btpagina = janela->findChild<QPushButton *>(QStringLiteral("btpagina"));
    btpagina->click();
    EXPECT_EQ(navegador.abertas, QList<QUrl>{QUrl(QStringLiteral("http://www.paoquente.com.br"))});

    QTest::keyClicks(janela->grade(), QStringLiteral("MARIA"));
    // Customer 2 has no page: one message is shown and no second URL is opened.
    btpagina->click();
    EXPECT_EQ(operador.mensagens,
              QStringList{QStringLiteral("O cliente selecionado não possui página para navegar !")});
    EXPECT_EQ(navegador.abertas.size(), 1);
    QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
}

TEST_F(BuscaClientesNaTela, LayoutDaGradeGravadoAoFechar)
{
    const QString arquivo = QDir(descartavel.pasta()).filePath(QStringLiteral("gridbuscacliox.cnf"));
    {
        auto janela = abre();
        janela->grade()->setColumnWidth(1, 333);
        // Esc closes the window, and leaving the block destroys it; the layout file is written on
        // closing.
        QTest::keyClick(janela->grade(), Qt::Key_Escape);
    }
    auto janela = abre();
    // A new window reads the saved width back.
    EXPECT_EQ(janela->grade()->columnWidth(1), 333);
    EXPECT_TRUE(QFile::exists(arquivo));
}

TEST(AlertaAniversario, MostraDataEMensagemEFechaComEnterOuEsc)
{
    // The same window content is checked twice, once closing with Return and once with Escape.
    for (Qt::Key tecla : {Qt::Key_Return, Qt::Key_Escape}) {
        // The arguments are the customer code, the name, the birth date and the message, each
        // shown in its own label.
        frmaniversario janela(3, QStringLiteral("JOSÉ CARLOS PEREIRA"), QDate(1980, 12, 13),
                              QStringLiteral("O Aniversário do cliente é hoje!"));
        janela.show();
        EXPECT_EQ(janela.windowTitle(), QStringLiteral("Atenção Aniversário Próximo"));
        QStringList textos;
        for (const char *nome : {"lblcodigo", "lblnome", "lblnascimento", "lblmensagem"})
            textos << janela.findChild<QLabel *>(QString::fromLatin1(nome))->text();
        EXPECT_EQ(textos, (QStringList{QStringLiteral("3"), QStringLiteral("JOSÉ CARLOS PEREIRA"),
                                       QStringLiteral("Data de nascimento é: 13/12/1980"),
                                       QStringLiteral("O Aniversário do cliente é hoje!")}));
        QTest::keyClick(&janela, tecla);
        EXPECT_FALSE(janela.isVisible()) << tecla;
    }
}

#include "teste_frmbuscacli.moc"
