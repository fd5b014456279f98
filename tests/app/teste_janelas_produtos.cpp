// The product search, the similarity table, the notes editor and the price
// check driven with keystrokes.
#include "produtos_teste.h"

#include "support/terminal_teste.h"
#include "support/ao_abrir.h"
#include "support/listas.h"

#include "app/frmbuscaprod.h"
#include "app/frmconsultapreco.h"
#include "app/frmsimilares.h"
#include "data/atualizacao.h"
#include "data/banco.h"
#include "data/esquema.h"
#include "data/funcoes.h"
#include "data/relogio.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <functional>

using namespace orvex;
using namespace orvex::teste;

// The fixture runs on SQLite only. It holds the catalogue from cadastraProdutos, an in-memory file
// server, a fixed clock and terminal CAIXA01, and every window test opens its search through abre.
class JanelasDeProdutos : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // descartavel is declared first, so the members that take its folder or connection are
        // built after it.
        ASSERT_TRUE(descartavel.ok()) << descartavel.erro().toStdString();
        banco = std::make_unique<Banco>(esquemaLoja());
        QString erro;
        ASSERT_TRUE(banco->abre(descartavel.conexao(), true, &erro)) << erro.toStdString();
        // The schema update runs before cadastraProdutos, so the catalogue is written into
        // up-to-date tables.
        ASSERT_TRUE(atualizaEsquema(*banco, &erro)) << erro.toStdString();
        cadastraProdutos(*banco);
        // The terminal opens on the same connection and folder. It reads what banco wrote and
        // saves its grid layouts into descartavel.pasta().
        terminal = abreTerminal(descartavel.pasta(), descartavel.conexao(), interacao, relogio, captura,
                                QStringLiteral("CAIXA01"));
        ASSERT_TRUE(terminal);
    }

    std::unique_ptr<frmbuscaprod> abre(OpcoesBuscaProdutos opcoes = {}, bool infosProd = false)
    {
        // OX_infos_prod is written to the local path row and reread before the window is built.
        // true shows memoProduto, false hides it.
        EXPECT_TRUE(terminal->dm().local().executa(QStringLiteral("UPDATE path SET OX_infos_prod = ?"), {infosProd}));
        terminal->dm().relePath();
        auto janela = std::make_unique<frmbuscaprod>(*terminal, arquivos, std::move(opcoes));
        janela->show();
        // Waits until the window is exposed, so the key clicks that follow reach a shown grid.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(janela.get()));
        return janela;
    }

    // The filter keeps only rows whose ref begins with T, with the condition and values taken from
    // the database's dialect.
    FiltroProdutos referenciasComT() const
    {
        return {banco->dialeto().condicaoPrefixo(QStringLiteral("ref")),
                banco->dialeto().valoresPrefixo(QStringLiteral("T"))};
    }

    // The layout .cnf files end up in this folder.
    QString arquivo(const char *nome) const { return QDir(descartavel.pasta()).filePath(QString::fromLatin1(nome)); }

    BancoDescartavel descartavel{Motor::SQLite};
    std::unique_ptr<Banco> banco;
    InteracaoRoteirizada interacao;
    RelogioFixo relogio{QDateTime(QDate(2026, 12, 13), QTime(10, 0))};
    // Files kept in memory by path; falhaGravacao makes writes fail until it is cleared.
    ArquivosEmMemoria arquivos;
    SpoolerCaptura captura{QDir(descartavel.pasta()).filePath(QStringLiteral("impressos"))};
    std::unique_ptr<Terminal> terminal;
};

TEST_F(JanelasDeProdutos, DigitarPosicionaEEnterEscolhe)
{
    auto janela = abre();
    QTableView *grade = janela->grade();
    EXPECT_EQ(janela->windowTitle(), QStringLiteral("Pesquisa de produtos"));
    EXPECT_EQ(grade->model()->headerData(9, Qt::Horizontal).toString(), QStringLiteral("Cor"));
    EXPECT_FALSE(janela->memoProduto()->isVisible());

    // Keys typed on the grid go into the search field in upper case, and the current row moves to
    // the first match, product 2. The branch grid is still empty here; it fills once Down changes
    // the row.
    QTest::keyClicks(grade, QStringLiteral("cabo d"));
    EXPECT_EQ(janela->campoBusca()->text(), QStringLiteral("CABO D"));
    EXPECT_EQ(codigoAtual(grade), 2);
    EXPECT_EQ(codigosNaGrade(janela->gradeFiliais()), QList<int>());

    // Product 1's similar group lists 3 and 1, and it has branch rows 1 and 2.
    QTest::keyClick(grade, Qt::Key_Down);
    EXPECT_EQ(codigoAtual(grade), 1);
    EXPECT_EQ(codigosNaGrade(janela->gradeSimilares()), (QList<int>{3, 1}));
    EXPECT_EQ(codigosNaGrade(janela->gradeFiliais()), (QList<int>{1, 2}));

    // Return hides the window and records the current product as the choice.
    QTest::keyClick(grade, Qt::Key_Return);
    EXPECT_FALSE(janela->isVisible());
    EXPECT_EQ(janela->produtoEscolhido(), 1);
}

TEST_F(JanelasDeProdutos, EscNaoEscolheNadaEGravaOsLayouts)
{
    auto janela = abre();
    QTest::keyClicks(janela->grade(), QStringLiteral("CAB US"));
    EXPECT_EQ(codigosNaGrade(janela->grade()), (QList<int>{3, 1}));
    EXPECT_EQ(codigoAtual(janela->grade()), 3);

    // Esc closes with no choice and no message. Both grids' layouts are saved as tab-separated
    // column and width lines, starting with codigo at 60.
    QTest::keyClick(janela->grade(), Qt::Key_Escape);
    EXPECT_FALSE(janela->isVisible());
    EXPECT_EQ(janela->produtoEscolhido(), std::nullopt);
    EXPECT_TRUE(interacao.mensagens.isEmpty());
    EXPECT_TRUE(le_arquivo_texto(arquivo("gridbuscaprodox.cnf")).startsWith(QStringLiteral("codigo\t60\nref\t")));
    EXPECT_TRUE(le_arquivo_texto(arquivo("gridbuscaprodsimilarox.cnf")).startsWith(QStringLiteral("codigo\t60\n")));
}

TEST_F(JanelasDeProdutos, EnterSemProdutoAvisaEFica)
{
    auto janela = abre();
    // With no match the grid has no rows. Return then shows a message, beeps once and leaves the
    // window open.
    QTest::keyClicks(janela->grade(), QStringLiteral("XYZW"));
    ASSERT_EQ(janela->grade()->model()->rowCount(), 0);
    QTest::keyClick(janela->grade(), Qt::Key_Return);
    EXPECT_TRUE(janela->isVisible());
    EXPECT_EQ(interacao.mensagens, QStringList{QStringLiteral("Não foi selecionado propduto !")});
    EXPECT_EQ(interacao.bipes, 1);

    QTest::keyClick(janela->grade(), Qt::Key_Backspace); // "XYZ": still nothing
    QTest::keyClick(janela->grade(), Qt::Key_Escape);
    EXPECT_EQ(janela->produtoEscolhido(), std::nullopt);
}

TEST_F(JanelasDeProdutos, TeclasDeOrdemMantemOProdutoAtual)
{
    auto janela = abre();
    QTableView *grade = janela->grade();
    // MOU puts product 4 current. F12 then clears the search field while keeping the row.
    QTest::keyClicks(grade, QStringLiteral("MOU"));
    ASSERT_EQ(codigoAtual(grade), 4);
    QTest::keyClick(grade, Qt::Key_F12);
    EXPECT_EQ(janela->campoBusca()->text(), QString());

    struct Caso {
        Qt::Key tecla;
        OrdemProdutos ordem;
        QList<int> codigos;
    };
    // Each order key checks its radio option and reorders all seven rows, and product 4 stays
    // current in every order.
    const Caso casos[] = {
        {Qt::Key_F7, OrdemProdutos::Referencia, {7, 5, 1, 2, 4, 8, 3}},
        {Qt::Key_F9, OrdemProdutos::Marca, {4, 2, 5, 7, 1, 3, 8}},
        {Qt::Key_F6, OrdemProdutos::Similar, {4, 7, 8, 2, 1, 3, 5}},
        {Qt::Key_F8, OrdemProdutos::Descricao, {3, 2, 1, 7, 4, 5, 8}},
    };
    for (const Caso &c : casos) {
        QTest::keyClick(grade, c.tecla);
        EXPECT_TRUE(janela->opcaoOrdem(c.ordem)->isChecked()) << int(c.ordem);
        EXPECT_EQ(codigosNaGrade(grade), c.codigos) << int(c.ordem);
        EXPECT_EQ(codigoAtual(grade), 4) << int(c.ordem);
    }

    // Typing in the reference order positions on references.
    QTest::keyClick(grade, Qt::Key_F7);
    // After F7 the typed text is matched against references, so T_ lands on product 8.
    QTest::keyClicks(grade, QStringLiteral("T_"));
    EXPECT_EQ(codigoAtual(grade), 8);
}

TEST_F(JanelasDeProdutos, F5LevaAosSimilaresEscVoltaEnterEscolhe)
{
    auto janela = abre();
    QTest::keyClicks(janela->grade(), QStringLiteral("CABO U"));
    ASSERT_EQ(codigoAtual(janela->grade()), 1);

    // F5 moves focus to the similar grid, on product 3. Esc there goes back to the main grid
    // without closing; Return there chooses the similar row.
    QTest::keyClick(janela->grade(), Qt::Key_F5);
    EXPECT_TRUE(janela->gradeSimilares()->hasFocus());
    EXPECT_EQ(codigoAtual(janela->gradeSimilares()), 3);
    QTest::keyClick(janela->gradeSimilares(), Qt::Key_Escape);
    EXPECT_TRUE(janela->isVisible());
    EXPECT_TRUE(janela->grade()->hasFocus());

    QTest::keyClick(janela->grade(), Qt::Key_F5);
    QTest::keyClick(janela->gradeSimilares(), Qt::Key_Return);
    EXPECT_FALSE(janela->isVisible());
    EXPECT_EQ(janela->produtoEscolhido(), 3);
}

// F2 edits the notes; a file server that fails keeps the window open with
// the text, and the product's text under the grid follows the saved notes.
TEST_F(JanelasDeProdutos, F2EditaAsNotasSemPerderOTexto)
{
    // infosProd is true, so the product memo under the grid is shown.
    auto janela = abre({}, true);
    EXPECT_TRUE(janela->memoProduto()->isVisible());
    QTest::keyClicks(janela->grade(), QStringLiteral("ADAP"));
    ASSERT_EQ(codigoAtual(janela->grade()), 3);

    // AoAbrir runs this block on the notes dialog once F2 opens it. The first save hits a failing
    // file server: the dialog stays open with the typed text and one message. The second save
    // succeeds and closes it.
    AoAbrir salvando(QStringLiteral("frmobsprod"), [this](QDialog *notas) {
        auto *memo = notas->findChild<QPlainTextEdit *>(QStringLiteral("memo"));
        auto *salvar = notas->findChild<QPushButton *>(QStringLiteral("btsalvar"));
        EXPECT_EQ(notas->windowTitle(), QStringLiteral("Edição de informações"));
        QTest::keyClicks(memo, QStringLiteral("serve no scanner"));
        arquivos.falhaGravacao = true;
        salvar->click();
        EXPECT_TRUE(notas->isVisible());
        EXPECT_EQ(memo->toPlainText(), QStringLiteral("serve no scanner"));
        EXPECT_EQ(interacao.mensagens.size(), 1);
        arquivos.falhaGravacao = false;
        salvar->click();
        EXPECT_FALSE(notas->isVisible());
    });
    QTest::keyClick(janela->grade(), Qt::Key_F2);
    ASSERT_TRUE(salvando.abriu());
    // The notes are stored as documentos/obsprod_<code>.txt, here code 3. The memo under the grid
    // shows the saved text afterwards.
    EXPECT_EQ(arquivos.arquivos.value(QStringLiteral("documentos/obsprod_3.txt")), QByteArrayLiteral("serve no scanner"));
    EXPECT_TRUE(janela->memoProduto()->toPlainText().endsWith(QStringLiteral("serve no scanner")));

    // Esc leaves the notes as they were.
    AoAbrir saindo(QStringLiteral("frmobsprod"), [](QDialog *notas) {
        auto *memo = notas->findChild<QPlainTextEdit *>(QStringLiteral("memo"));
        EXPECT_EQ(memo->toPlainText(), QStringLiteral("serve no scanner"));
        QTest::keyClicks(memo, QStringLiteral(" e mais"));
        // Esc drops the " e mais" typed above, so the stored file is unchanged.
        QTest::keyClick(memo, Qt::Key_Escape);
    });
    QTest::keyClick(janela->grade(), Qt::Key_F2);
    ASSERT_TRUE(saindo.abriu());
    EXPECT_EQ(arquivos.arquivos.value(QStringLiteral("documentos/obsprod_3.txt")), QByteArrayLiteral("serve no scanner"));
    EXPECT_TRUE(janela->isVisible());
}

TEST_F(JanelasDeProdutos, EtiquetasEHistoricoPelosGanchosDoChamador)
{
    QList<std::pair<int, int>> etiquetas;
    QList<int> historicos;
    OpcoesBuscaProdutos opcoes;
    // The caller's hooks: etiquetas gets the product code and a quantity, historico gets the code.
    opcoes.etiquetas = [&](int codigo, int quantidade) { etiquetas.append({codigo, quantidade}); };
    opcoes.historico = [&](int codigo) { historicos << codigo; };
    auto janela = abre(opcoes);
    QTableView *grade = janela->grade();
    QTest::keyClicks(grade, QStringLiteral("TOM"));
    ASSERT_EQ(codigoAtual(grade), 8);

    QTest::keyClick(grade, Qt::Key_F3);
    EXPECT_EQ(etiquetas, (QList<std::pair<int, int>>{{8, 7}})); // a stock of 7,9 labels 7
    // Tab, Ctrl+E, Ctrl+I, Ctrl+J and the history button each call historico, which makes five
    // calls for product 8.
    QTest::keyClick(grade, Qt::Key_Tab);
    for (Qt::Key tecla : {Qt::Key_E, Qt::Key_I, Qt::Key_J})
        QTest::keyClick(grade, tecla, Qt::ControlModifier);
    janela->findChild<QPushButton *>(QStringLiteral("bthistorico"))->click();
    EXPECT_EQ(historicos, (QList<int>{8, 8, 8, 8, 8}));
    // After the button, focus returns to the grid and the search text is kept.
    EXPECT_TRUE(grade->hasFocus());
    EXPECT_EQ(janela->campoBusca()->text(), QStringLiteral("TOM"));

    // The text becomes TOMXYZ, which matches nothing. F3 with no row shows a message and does not
    // call the hook.
    QTest::keyClicks(grade, QStringLiteral("XYZ"));
    QTest::keyClick(grade, Qt::Key_F3);
    EXPECT_EQ(interacao.mensagens, QStringList{QStringLiteral("Produto não selecionado para impressão da etiqueta !")});
    EXPECT_EQ(etiquetas.size(), 1);
}

TEST_F(JanelasDeProdutos, SemGanchosAsTeclasNaoFazemNada)
{
    auto janela = abre();
    QTest::keyClicks(janela->grade(), QStringLiteral("TOM"));
    // With no hooks set, F3 and Tab do nothing: no message, no beep, and product 8 stays current.
    for (Qt::Key tecla : {Qt::Key_F3, Qt::Key_Tab})
        QTest::keyClick(janela->grade(), tecla);
    EXPECT_TRUE(janela->isVisible());
    EXPECT_TRUE(interacao.mensagens.isEmpty());
    EXPECT_EQ(interacao.bipes, 0);
    EXPECT_EQ(codigoAtual(janela->grade()), 8);
}

TEST_F(JanelasDeProdutos, AbreNoProdutoDaLinhaDentroDoFiltroDoChamador)
{
    struct Caso {
        int produtoDaLinha;
        int atual;
    };
    // The filter limits the grid to 2, 1, 4 and 8. Product 4 is inside it and opens current;
    // product 3 is outside, so the first row, 2, becomes current.
    for (const Caso c : {Caso{4, 4}, Caso{3, 2}}) { // product 3's reference does not begin with T
        OpcoesBuscaProdutos opcoes;
        opcoes.filtro = referenciasComT();
        opcoes.produtoDaLinha = c.produtoDaLinha;
        auto janela = abre(opcoes);
        EXPECT_EQ(codigosNaGrade(janela->grade()), (QList<int>{2, 1, 4, 8})) << c.produtoDaLinha;
        EXPECT_EQ(codigoAtual(janela->grade()), c.atual) << c.produtoDaLinha;
    }
}

TEST_F(JanelasDeProdutos, EnviarParaListaDeComprasUmaVez)
{
    auto janela = abre();
    QTest::keyClicks(janela->grade(), QStringLiteral("MOU"));
    auto *enviar = janela->findChild<QPushButton *>(QStringLiteral("btlistacompras"));
    // The second click on the same product shows the message and adds no second row.
    enviar->click();
    enviar->click();
    EXPECT_EQ(interacao.mensagens, QStringList{QStringLiteral("O produto já está na lista de compras")});
    auto linhas = banco->registros(QStringLiteral("SELECT codigo FROM listadecompras"));
    ASSERT_TRUE(linhas);
    EXPECT_EQ(linhas->size(), 1);
}

TEST_F(JanelasDeProdutos, ImagemDoProdutoNaSuaJanela)
{
    // The picture lives under imagens/ in the file server. The prod4 row links product 4 to
    // mouse.png with the description Lado, and the dialog's labels together read "Lado -
    // mouse.png".
    arquivos.arquivos.insert(QStringLiteral("imagens/mouse.png"), imagemPng(QSize(8, 6)));
    ASSERT_TRUE(banco->insere(QStringLiteral("prod4"), {{QStringLiteral("codigo"), 4},
                                                        {QStringLiteral("descricao"), QStringLiteral("Lado")},
                                                        {QStringLiteral("arquivo"), QStringLiteral("mouse.png")}}));
    auto janela = abre();
    auto *imagem = janela->findChild<QPushButton *>(QStringLiteral("btimagem"));
    QTest::keyClicks(janela->grade(), QStringLiteral("MOU"));
    QString legenda;
    AoAbrir vendo(QStringLiteral("frmimagem"), [&legenda](QDialog *foto) {
        EXPECT_EQ(foto->windowTitle(), QStringLiteral("Visualização de imagem"));
        for (const QLabel *rotulo : foto->findChildren<QLabel *>())
            legenda += rotulo->text();
        QTest::keyClick(foto, Qt::Key_Escape);
    });
    imagem->click();
    ASSERT_TRUE(vendo.abriu());
    EXPECT_EQ(legenda, QStringLiteral("Lado - mouse.png"));

    // Setting the field with no key events changes the current product to one with no picture.
    janela->campoBusca()->setText(QStringLiteral("TOM"));
    imagem->click(); // no picture: the message, and no window
    EXPECT_EQ(interacao.mensagens, QStringList{QStringLiteral("Não existe imagem para visualizar !")});
}

// A long list is read a page at a time: going up past the first row held
// brings the rows before it, and PgDn is ignored.
TEST_F(JanelasDeProdutos, SetasAlemDasLinhasLidasTrazemMais)
{
    {
        Transacao t(*banco);
        // Codes 101 to 400 get descriptions PECA 000 to PECA 299, zero-padded to three digits, so
        // PECA 250 is code 101 + 250 = 351.
        for (int i = 0; i < 300; ++i)
            t.insere(QStringLiteral("produtos"), {{QStringLiteral("codigo"), 101 + i},
                                                  {QStringLiteral("descricao"), QStringLiteral("PECA %1").arg(i, 3, 10, QChar(u'0'))}});
        ASSERT_TRUE(t.commit()) << t.erro().toStdString();
    }
    auto janela = abre();
    QTableView *grade = janela->grade();
    QTest::keyClicks(grade, QStringLiteral("PECA 250"));
    ASSERT_EQ(codigoAtual(grade), 351);
    // Fewer than 300 rows held shows that the model reads a page at a time.
    const int lidas = grade->model()->rowCount();
    EXPECT_LT(lidas, 300);

    QTest::keyClick(grade, Qt::Key_PageDown);
    EXPECT_EQ(codigoAtual(grade), 351);
    // Sixty Ups from PECA 250 reach PECA 190, which lies before the first row held, so more rows
    // must be read. processEvents lets that read run between keys. Column 2 holds the description.
    for (int i = 0; i < 60; ++i) {
        QTest::keyClick(grade, Qt::Key_Up);
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(grade->currentIndex().siblingAtColumn(2).data().toString(), QStringLiteral("PECA 190"));
    EXPECT_GT(grade->model()->rowCount(), lidas);
}

TEST_F(JanelasDeProdutos, TabelaDeSimilaridadeComecaNoUltimo)
{
    {
        // For product 1 the table opens on its last row, 1. Up moves to 3, and Return chooses it.
        frmsimilares tabela(*banco, 1, descartavel.pasta());
        tabela.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&tabela));
        EXPECT_EQ(tabela.windowTitle(), QStringLiteral("Tabela de Similaridade"));
        EXPECT_EQ(codigosNaGrade(tabela.grade()), (QList<int>{3, 1}));
        EXPECT_EQ(codigoAtual(tabela.grade()), 1);
        QTest::keyClick(tabela.grade(), Qt::Key_Up);
        QTest::keyClick(tabela.grade(), Qt::Key_Return);
        EXPECT_EQ(tabela.escolhido(), 3);
    }
    // The block has ended, so the table is destroyed and its layout file already written.
    EXPECT_TRUE(QFile::exists(arquivo("gridbuscasimilaresox.cnf")));

    struct Caso {
        int produto;
        Qt::Key tecla;
    };
    // Esc on product 1, and Return on product 4, both close without a choice.
    for (const Caso c : {Caso{1, Qt::Key_Escape}, Caso{4, Qt::Key_Return}}) { // left; a product with no key
        frmsimilares tabela(*banco, c.produto, descartavel.pasta());
        tabela.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&tabela));
        QTest::keyClick(tabela.grade(), c.tecla);
        EXPECT_FALSE(tabela.isVisible()) << c.produto;
        EXPECT_EQ(tabela.escolhido(), std::nullopt) << c.produto;
    }
}

TEST_F(JanelasDeProdutos, ConsultaDePrecoVendeSoComEnter)
{
    // The price 1234.5 is shown as 1.234,50, with a dot for thousands and a comma for decimals.
    const ConsultaPreco linha{QStringLiteral("T-100"), QStringLiteral("789000000001"), QStringLiteral("CABO USB 2M"),
                              QStringLiteral("UN"), QStringLiteral("MULTILASER"), 1234.5};
    // Return and keypad Enter accept the dialog; Esc rejects it.
    const std::pair<Qt::Key, bool> casos[] = {{Qt::Key_Return, true}, {Qt::Key_Enter, true}, {Qt::Key_Escape, false}};
    for (const auto &[tecla, vende] : casos) {
        frmconsultapreco janela(linha);
        janela.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&janela));
        EXPECT_EQ(janela.findChild<QLabel *>(QStringLiteral("lbpreco"))->text(), QStringLiteral("1.234,50"));
        EXPECT_EQ(janela.findChild<QLabel *>(QStringLiteral("lbdescricao"))->text(), QStringLiteral("CABO USB 2M"));
        QTest::keyClick(&janela, tecla);
        EXPECT_FALSE(janela.isVisible()) << tecla;
        EXPECT_EQ(janela.result() == QDialog::Accepted, vende) << tecla;
    }
}
