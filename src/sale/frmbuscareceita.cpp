/*
 * A modal search dialog over recorded receipts (sales). The filter edits at the bottom of the
 * first tab feed a query, whose rows fill the results grid. The results grid's current row is the
 * one piece of shared state: vendaAtual and registroAtual read it, every command acts on it, and
 * linhaMudou reloads the item and payment grids from it. The other tabs load their data only when
 * they are opened, or when the current row changes while one of them is showing. Commands that
 * change a receipt call recarrega to run the query again and reselect that receipt. The first
 * query runs once, when the dialog is first shown.
 */
#include "frmbuscareceita.h"

#include "cash/turnos.h"
#include "data/banco.h"
#include "data/catalogo.h"
#include "data/dm.h"
#include "data/funcoes.h"
#include "data/relogio.h"
#include "print/terminal.h"
#include "ui/componentes.h"
#include "ui/layout_grade.h"
#include "ui/modelo_registros.h"

#include <QApplication>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSqlField>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace orvex {

namespace {

using F = ColunaGrade::Formato;

// Shown when an optional callback in m_extras is missing; documentos and refazVenda use it.
const QString naoDisponivel = QStringLiteral("Operação ainda não disponível neste terminal.");

// The object name is what campo() looks up through findChild. With digitos set, the validator
// accepts only runs of decimal digits, including the empty text, so "12a" cannot be typed. The
// validator is parented to the edit and is destroyed with it.
QLineEdit *novoCampo(const char *nome, bool digitos = false)
{
    auto *c = new QLineEdit;
    c->setObjectName(QString::fromLatin1(nome));
    if (digitos)
        c->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d*")), c));
    return c;
}

// Sales: a cancelled one in yellow on red above all; one with an NFC-e in
// bold navy on sky blue; a return to a supplier on orange.
std::optional<CoresLinha> coresDaVenda(const QSqlRecord &r)
{
    // The checks run in order and the first match wins. A cancelled sale that also has an NFC-e
    // gets the cancelled colors.
    if (r.value(QStringLiteral("estornado")).toBool())
        return CoresLinha{Qt::yellow, Qt::red};
    // A null or non-numeric nfce_numero converts to 0 and so gets no NFC-e colors.
    if (r.value(QStringLiteral("nfce_numero")).toInt() > 0)
        return CoresLinha{QColor(0, 0, 128), QColor(166, 202, 240), true};
    // A chave_compra made only of spaces counts as empty.
    if (!r.value(QStringLiteral("chave_compra")).toString().trimmed().isEmpty())
        return CoresLinha{{}, QColor(255, 140, 0)};
    return std::nullopt;
}

// Wraps one widget in a vertical layout that gives it all the stretch. The single-grid tabs are
// built this way.
QWidget *pagina(QWidget *conteudo)
{
    auto *p = new QWidget;
    auto *l = new QVBoxLayout(p);
    l->addWidget(conteudo, 1);
    return p;
}

} // namespace

// A returned quantity wins over the deleted flag. Any qtde_devolvida above 0 gives dark red text
// on the palette's inactive highlight color, even when apagado is also true. Only lines with
// nothing returned can get the plain red text of a deleted line.
std::optional<CoresLinha> cores_linha_receita(const QSqlRecord &r)
{
    if (r.value(QStringLiteral("qtde_devolvida")).toDouble() > 0)
        return CoresLinha{QColor(128, 0, 0), QApplication::palette().color(QPalette::Inactive, QPalette::Highlight)};
    if (r.value(QStringLiteral("apagado")).toBool())
        return CoresLinha{Qt::red, {}};
    return std::nullopt;
}

// The list is built fresh on each call. The constructor uses it as it is for m_linhas, and again
// with atendente and vendedor appended for m_linhasDados, so both item grids share these eleven
// leading columns.
QList<ColunaGrade> colunas_linhas_receita()
{
    return {{QStringLiteral("ref"), QStringLiteral("Referência"), F::Texto, 90},
            {QStringLiteral("descricao"), QStringLiteral("Descrição"), F::Texto, 240},
            {QStringLiteral("un"), QStringLiteral("UN"), F::Texto, 40},
            {QStringLiteral("qtde"), QStringLiteral("Qtde"), F::Qtde, 70},
            {QStringLiteral("valor"), QStringLiteral("Valor R$"), F::Valor, 80},
            {QStringLiteral("desconto"), QStringLiteral("Desconto %"), F::Valor, 80},
            {QStringLiteral("liquido_unitario"), QStringLiteral("Liq.Unit. R$"), F::Valor, 80},
            {QStringLiteral("liquido_total"), QStringLiteral("Tot.Liq.R$"), F::Valor, 80},
            {QStringLiteral("qtde_devolvida"), QStringLiteral("Devolução"), F::Qtde, 70},
            {QStringLiteral("saldo_qtde_venda"), QStringLiteral("Saldo Venda"), F::Qtde, 80},
            {QStringLiteral("preco"), QStringLiteral("Preço R$"), F::Valor, 80}};
}

// m_receitas and m_estorno read m_extras after it has been moved in. Members initialize in their
// declaration order, so m_extras must be declared before both of them in the class.
frmbuscareceita::frmbuscareceita(Terminal &terminal, ExtrasReceitas extras, qlonglong numeroParaAbrir, QWidget *pai)
    : QDialog(pai)
    , m_terminal(terminal)
    , m_extras(std::move(extras))
    , m_receitas(terminal, m_extras.turno)
    , m_estorno(terminal, {.eletronico = m_extras.eletronico, .turno = m_extras.turno})
    , m_numeroParaAbrir(numeroParaAbrir)
    , m_titulo(novoTitulo(QStringLiteral("Pesquisa em Receitas")))
    , m_paginas(new QTabWidget)
    , m_inicio(novoCampo("edtinicio"))
    , m_fim(novoCampo("edtfim"))
    , m_cliente(novoCampo("edtcliente", true))
    , m_atendente(novoCampo("edtatendente", true))
    , m_vendedor(novoCampo("edtvendedor", true))
    , m_filial(novoCampo("edtfilial", true))
    , m_nomeCliente(new QLabel)
    , m_nomeAtendente(new QLabel)
    , m_nomeVendedor(new QLabel)
    , m_buscaVenda(novoCampo("edtnumero", true))
    , m_buscaNfce(novoCampo("edtnfce", true))
{
    setObjectName(QStringLiteral("frmbuscareceita"));
    setWindowTitle(QStringLiteral("Pesquisa em receitas"));
    // The four edits are named edtid1 to edtid4. The temporary Latin-1 buffer lives until the end
    // of the statement, and novoCampo copies it into the object name before that.
    for (int i = 0; i < 4; ++i)
        m_ids[i] = novoCampo(QStringLiteral("edtid%1").arg(i + 1).toLatin1().constData());

    // Holds one row per receipt. vendaAtual and localiza read the numero field from these records,
    // and localiza also reads nfce_numero.
    m_lista = new ModeloColorido({{QStringLiteral("numero"), QStringLiteral("Nro."), F::Inteiro, 70},
                                  {QStringLiteral("data"), QStringLiteral("Data"), F::Data, 80},
                                  {QStringLiteral("hora"), QStringLiteral("Hora"), F::Texto, 70},
                                  {QStringLiteral("codigo"), QStringLiteral("Código"), F::Inteiro, 60},
                                  {QStringLiteral("nome_cliente"), QStringLiteral("Nome do Cliente"), F::Texto, 220},
                                  {QStringLiteral("produtos"), QStringLiteral("Vl.Bruto R$"), F::Valor, 90},
                                  {QStringLiteral("vl_frete"), QStringLiteral("Vl.Frete R$"), F::Valor, 80},
                                  {QStringLiteral("total"), QStringLiteral("Líquido R$"), F::Valor, 90},
                                  {QStringLiteral("nomeatendente"), QStringLiteral("Atendente"), F::Texto, 120},
                                  {QStringLiteral("nomevendedor"), QStringLiteral("Vndedor"), F::Texto, 120},
                                  {QStringLiteral("osnumero"), QStringLiteral("OS. Nro."), F::Inteiro, 70},
                                  {QStringLiteral("nfce_numero"), QStringLiteral("NFC-e Nro."), F::Inteiro, 80},
                                  {QStringLiteral("filial_geradora_da_receita"), QStringLiteral("Filial"), F::Inteiro, 50},
                                  {QStringLiteral("numero_receita_filial"), QStringLiteral("Nro.Vnd.Filial"), F::Inteiro, 90},
                                  {QStringLiteral("desconto"), QStringLiteral("Desconto"), F::Valor, 80},
                                  {QStringLiteral("arredondamento"), QStringLiteral("Arredondamento"), F::Valor, 100},
                                  {QStringLiteral("descstatus"), QStringLiteral("Situação"), F::Texto, 80},
                                  {QStringLiteral("descricao_id1"), QStringLiteral("Desc. 1º ID"), F::Texto, 90},
                                  {QStringLiteral("id1"), QStringLiteral("1º Identificador"), F::Texto, 110},
                                  {QStringLiteral("descricao_id2"), QStringLiteral("Desc. 2º ID"), F::Texto, 90},
                                  {QStringLiteral("id2"), QStringLiteral("2º Identificador"), F::Texto, 110},
                                  {QStringLiteral("descricao_id3"), QStringLiteral("Desc. 3º ID"), F::Texto, 90},
                                  {QStringLiteral("id3"), QStringLiteral("3º Identificador"), F::Texto, 110},
                                  {QStringLiteral("descricao_id4"), QStringLiteral("Desc. 4º ID"), F::Texto, 90},
                                  {QStringLiteral("id4"), QStringLiteral("4º Identificador"), F::Texto, 110}},
                                 coresDaVenda, this);
    // Feeds the item grid on the first tab. m_linhasDados below feeds the item grid on the "Dados
    // da receita" tab.
    m_linhas = new ModeloColorido(colunas_linhas_receita(), cores_linha_receita, this);
    m_linhasDados = new ModeloColorido(colunas_linhas_receita() + QList<ColunaGrade>{
                                           {QStringLiteral("nomeatendente"), QStringLiteral("Atendente"), F::Texto, 120},
                                           {QStringLiteral("nomevendedor"), QStringLiteral("Vendedor"), F::Texto, 120}},
                                       cores_linha_receita, this);
    // Has no row colors. Two views show it: m_gradePgtos on the first tab and the unnamed grid on
    // tab 5. Both refresh together whenever linhaMudou fills it.
    m_pgtos = new ModeloColorido({{QStringLiteral("forma"), QStringLiteral("Forma de Pgto"), F::Texto, 140},
                                  {QStringLiteral("valor"), QStringLiteral("Valor R$"), F::Valor, 90},
                                  {QStringLiteral("venc"), QStringLiteral("Vencimento"), F::Data, 90},
                                  {QStringLiteral("dup"), QStringLiteral("Nr.Dup."), F::Texto, 120}},
                                 {}, this);
    // This model, m_servicos and m_despesas are filled only by paginaMudou, when their tab is
    // current.
    m_devolvidos = new ModeloColorido({{QStringLiteral("codigo"), QStringLiteral("Código"), F::Inteiro, 60},
                                       {QStringLiteral("ref"), QStringLiteral("Referência"), F::Texto, 90},
                                       {QStringLiteral("descricao"), QStringLiteral("Descrição"), F::Texto, 220},
                                       {QStringLiteral("un"), QStringLiteral("UN"), F::Texto, 40},
                                       {QStringLiteral("qtde"), QStringLiteral("Qtde"), F::Qtde, 70},
                                       {QStringLiteral("valor"), QStringLiteral("Valor R$"), F::Valor, 80},
                                       {QStringLiteral("total"), QStringLiteral("Total R$"), F::Valor, 80},
                                       {QStringLiteral("venda_origem_numero"), QStringLiteral("Venda de origem"), F::Inteiro, 100},
                                       {QStringLiteral("venda_origem_data"), QStringLiteral("Data"), F::Data, 80}},
                                      {}, this);
    m_servicos = new ModeloColorido({{QStringLiteral("codigo"), QStringLiteral("Código"), F::Inteiro, 60},
                                     {QStringLiteral("descricao"), QStringLiteral("Descrição"), F::Texto, 220},
                                     {QStringLiteral("qtde"), QStringLiteral("Qtde"), F::Qtde, 70},
                                     {QStringLiteral("valor"), QStringLiteral("Valor R$"), F::Valor, 80},
                                     {QStringLiteral("desconto"), QStringLiteral("Desconto"), F::Valor, 80},
                                     {QStringLiteral("vlliquido"), QStringLiteral("Líquido R$"), F::Valor, 80},
                                     {QStringLiteral("nome_funcion"), QStringLiteral("Executado por"), F::Texto, 140}},
                                    {}, this);
    m_despesas = new ModeloColorido({{QStringLiteral("codigo"), QStringLiteral("Código"), F::Texto, 60},
                                     {QStringLiteral("descricao"), QStringLiteral("Descrição"), F::Texto, 220},
                                     {QStringLiteral("un"), QStringLiteral("UN"), F::Texto, 40},
                                     {QStringLiteral("qtde"), QStringLiteral("Qtde"), F::Qtde, 70},
                                     {QStringLiteral("valor"), QStringLiteral("Valor R$"), F::Valor, 80},
                                     {QStringLiteral("total"), QStringLiteral("Total R$"), F::Valor, 80}},
                                    {}, this);

    // Every grid gets the dialog as its event filter. eventFilter acts on keys only for m_grade,
    // so key presses in the other grids pass through untouched.
    auto grade = [this](const char *nome, ModeloRegistros *modelo) {
        QTableView *g = novaGrade(QString::fromLatin1(nome));
        ligaGrade(g, modelo);
        g->installEventFilter(this);
        return g;
    };
    m_grade = grade("dbgridcupom", m_lista);
    m_gradeLinhas = grade("dbgridprodutos", m_linhas);
    m_gradePgtos = grade("dbgridpgtos", m_pgtos);
    m_gradeDevolvidos = grade("dbgriddevolvidos", m_devolvidos);
    m_gradeServicos = grade("dbgridservicos", m_servicos);
    m_gradeDespesas = grade("dbgriddespesas", m_despesas);
    m_gradeLinhasDados = grade("dbgridprodutosdados", m_linhasDados);
    const QDir pasta(m_terminal.dm().pastaTrabalho());
    // Only the results grid and the first item grid keep their column layout in a file in the
    // terminal's work folder.
    new LayoutGrade(m_grade, pasta.filePath(QStringLiteral("gridcupombuscareceitaox.cnf")));
    new LayoutGrade(m_gradeLinhas, pasta.filePath(QStringLiteral("gridprodcupombuscareceitaox.cnf")));
    // The row arguments are ignored, since linhaMudou rereads the current index. This call needs
    // m_grade to already have a selection model, which a view gets once a model is set.
    connect(m_grade->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &frmbuscareceita::linhaMudou);

    // Filters.
    for (QLineEdit *dia : {m_inicio, m_fim}) {
        // The mask fixes only the digit pattern and not whether the date exists. The focus-out
        // filter installed here sends the edit to dataInvalida for that check.
        dia->setInputMask(QStringLiteral("99/99/9999"));
        dia->installEventFilter(this);
    }
    // These edits are filtered for Enter or Escape handling. m_filial and the identifier edits are
    // not filtered, so keys in them get no special handling.
    for (QLineEdit *c : {m_cliente, m_atendente, m_vendedor, m_buscaVenda, m_buscaNfce})
        c->installEventFilter(this);
    auto *btcliente = novoBotao(QStringLiteral("..."));
    // Clearing the code first sends enterNoCliente down its empty-text path, which opens the
    // client search.
    connect(btcliente, &QPushButton::clicked, this, [this] {
        m_cliente->clear();
        enterNoCliente();
    });
    auto *btaplicar = novoBotao(QStringLiteral("&Aplicar"), "btaplicar");
    connect(btaplicar, &QPushButton::clicked, this, &frmbuscareceita::aplica);
    auto *filtros = new QGridLayout;
    int coluna = 0;
    // Each call puts the label in row 0 and the field in row 1 of the next column. An extra widget
    // takes the following column in row 1 with no label above it. Traced through: Cliente sits in
    // column 2 and its button in 3, Atendente uses columns 5 and 6, and the four identifiers use
    // columns 10 to 13.
    auto filtro = [&](const QString &rotulo, QWidget *campo, QWidget *extra = nullptr) {
        filtros->addWidget(new QLabel(rotulo), 0, coluna);
        filtros->addWidget(campo, 1, coluna++);
        if (extra)
            filtros->addWidget(extra, 1, coluna++);
    };
    filtro(QStringLiteral("Dt.Inícial"), m_inicio);
    filtro(QStringLiteral("Dt.Final"), m_fim);
    filtro(QStringLiteral("Cliente"), m_cliente, btcliente);
    filtro(QStringLiteral("Nome do Cliente"), m_nomeCliente);
    filtro(QStringLiteral("Atendente"), m_atendente, m_nomeAtendente);
    filtro(QStringLiteral("Vendedor"), m_vendedor, m_nomeVendedor);
    filtro(QStringLiteral("Filial"), m_filial);
    const QString ordinais[4] = {QStringLiteral("1º"), QStringLiteral("2º"), QStringLiteral("3º"), QStringLiteral("4º")};
    for (int i = 0; i < 4; ++i)
        filtro(ordinais[i] + QStringLiteral(" Identificador"), m_ids[i]);
    // Lands in row 1, column 14, after the last identifier.
    filtros->addWidget(btaplicar, 1, coluna);

    // Commands.
    auto *comandos = new QHBoxLayout;
    // acao is a template parameter, so the same helper accepts both member-function pointers and
    // lambdas. The keys named in the captions work only while the results grid has focus, through
    // teclaNaLista.
    auto botao = [&](const QString &texto, const char *nome, auto acao) {
        auto *b = novoBotao(texto, nome);
        connect(b, &QPushButton::clicked, this, acao);
        comandos->addWidget(b);
    };
    botao(QStringLiteral("DEL - Estornar"), "btestornar", &frmbuscareceita::estorna);
    botao(QStringLiteral("F3 - Trocar vendedor"), "bttrocavendedor", &frmbuscareceita::trocaVendedor);
    botao(QStringLiteral("F5 - Documentos"), "btdocumentos", &frmbuscareceita::documentos);
    botao(QStringLiteral("F6 - Editar cad. do Cliente"), "bteditacliente", &frmbuscareceita::editaCliente);
    // The item comes from the current row of the first tab's item grid, not from the grid on the
    // data tab.
    botao(QStringLiteral("Programar a entrega do produto"), "btentrega", [this] { programaEntrega(m_gradeLinhas); });
    botao(QStringLiteral("Refazer Venda"), "btrefazer", &frmbuscareceita::refazVenda);
    comandos->addStretch(1);
    comandos->addWidget(new QLabel(QStringLiteral("F9 - NFCe Nr.:")));
    comandos->addWidget(m_buscaNfce);
    comandos->addWidget(new QLabel(QStringLiteral("F11 - Venda Nr.:")));
    comandos->addWidget(m_buscaVenda);
    // Closes the dialog with a rejected result, the same as Escape in the results grid.
    botao(QStringLiteral("ESC - Voltar"), "btvoltar", &QDialog::reject);

    auto *pagina1 = new QWidget;
    auto *l1 = new QVBoxLayout(pagina1);
    // The results grid takes three parts of the height and the item and payment row takes two.
    l1->addWidget(m_grade, 3);
    auto *detalhes = new QHBoxLayout;
    detalhes->addWidget(m_gradeLinhas, 3);
    detalhes->addWidget(m_gradePgtos, 1);
    l1->addLayout(detalhes, 2);
    l1->addLayout(filtros);
    l1->addLayout(comandos);

    // Field names paired with their captions for the read-only panel on tab 2. paginaMudou fills
    // it from the current receipt record with the delivery-address fields appended.
    m_dados = std::make_unique<CamposDeLeitura>(
        QList<QPair<QString, QString>>{{QStringLiteral("Nro."), QStringLiteral("numero")},
                                       {QStringLiteral("Data"), QStringLiteral("data")},
                                       {QStringLiteral("Hora"), QStringLiteral("hora")},
                                       {QStringLiteral("Cliente"), QStringLiteral("codigo")},
                                       {QStringLiteral("Produtos R$"), QStringLiteral("produtos")},
                                       {QStringLiteral("Serviços R$"), QStringLiteral("servicos")},
                                       {QStringLiteral("Despesas R$"), QStringLiteral("despesas")},
                                       {QStringLiteral("Encargos R$"), QStringLiteral("encargos")},
                                       {QStringLiteral("Descontos R$"), QStringLiteral("desconto")},
                                       {QStringLiteral("Desc.Geral R$"), QStringLiteral("taxa_desc_total")},
                                       {QStringLiteral("Frete R$"), QStringLiteral("vl_frete")},
                                       {QStringLiteral("Total R$"), QStringLiteral("total")},
                                       {QStringLiteral("Terminal"), QStringLiteral("terminal")},
                                       {QStringLiteral("Vendedor"), QStringLiteral("nomevendedor")},
                                       {QStringLiteral("Atendente"), QStringLiteral("nomeatendente")},
                                       {QStringLiteral("1º Identificador"), QStringLiteral("id1")},
                                       {QStringLiteral("2º Identificador"), QStringLiteral("id2")},
                                       {QStringLiteral("3º Identificador"), QStringLiteral("id3")},
                                       {QStringLiteral("4º Identificador"), QStringLiteral("id4")},
                                       {QStringLiteral("Nome do Cliente"), QStringLiteral("nome_cliente")},
                                       {QStringLiteral("Nome Fantasia"), QStringLiteral("fantasia")},
                                       {QStringLiteral("CPF/CNPJ"), QStringLiteral("cnpj")},
                                       {QStringLiteral("RG/Insc.Estadual"), QStringLiteral("ie")},
                                       {QStringLiteral("Endereço"), QStringLiteral("endereco")},
                                       {QStringLiteral("Número"), QStringLiteral("numerocli")},
                                       {QStringLiteral("Complemento"), QStringLiteral("complemento")},
                                       {QStringLiteral("Bairro"), QStringLiteral("bairro")},
                                       {QStringLiteral("Cidade"), QStringLiteral("cidade")},
                                       {QStringLiteral("UF"), QStringLiteral("uf")},
                                       {QStringLiteral("Telefone"), QStringLiteral("telefone")},
                                       {QStringLiteral("E-mail"), QStringLiteral("email")},
                                       {QStringLiteral("E-mail NF-e"), QStringLiteral("emailnfe")},
                                       {QStringLiteral("Contato"), QStringLiteral("contato")},
                                       {QStringLiteral("Endereço de entrega"), QStringLiteral("enderecoentrega")},
                                       {QStringLiteral("Obs. da entrega"), QStringLiteral("obsentrega")}},
        4);
    auto *pagina2 = new QWidget;
    auto *l2 = new QVBoxLayout(pagina2);
    l2->addLayout(m_dados->layout());
    l2->addWidget(m_gradeLinhasDados, 1);


    // paginaMudou depends on this tab order: index 1 is the data tab, 2 is returns, 3 is services
    // and 5 is expenses. Index 0 and index 4 need no load of their own because linhaMudou already
    // refreshes their models.
    m_paginas->addTab(pagina1, QStringLiteral("&1 - Receitas realizadas"));
    m_paginas->addTab(pagina2, QStringLiteral("&2 - Dados da receita"));
    m_paginas->addTab(pagina(m_gradeDevolvidos), QStringLiteral("&3 - Produtos devolvidos nesta receita"));
    m_paginas->addTab(pagina(m_gradeServicos), QStringLiteral("&4 - Serviços da receita"));
    // The same payments, on a page of their own.
    m_paginas->addTab(pagina(grade("dbgridparcelas", m_pgtos)), QStringLiteral("&5 - Pgtos/ Parcelamento"));
    m_paginas->addTab(pagina(m_gradeDespesas), QStringLiteral("&6 - Despesas ( OS )"));
    // Each switch of tab loads the newly shown tab for the current receipt.
    connect(m_paginas, &QTabWidget::currentChanged, this, &frmbuscareceita::paginaMudou);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_titulo);
    layout->addWidget(m_paginas, 1);
    resize(1200, 700);
}

// Defaulted here so the unique_ptr m_dados is destroyed in this file, where the headers included
// above are visible.
frmbuscareceita::~frmbuscareceita() = default;

// Runs the dialog modally on the stack and returns when it closes. Whether it was accepted or
// rejected is not reported to the caller.
void frmbuscareceita::mostra(Terminal &terminal, ExtrasReceitas extras, qlonglong numeroParaAbrir, QWidget *pai)
{
    frmbuscareceita janela(terminal, std::move(extras), numeroParaAbrir, pai);
    janela.exec();
}

// Searches all descendants recursively by object name and returns nullptr when none matches.
QLineEdit *frmbuscareceita::campo(const QString &nome) const
{
    return findChild<QLineEdit *>(nome);
}

// Switches the title to a red "processing" text while a query runs and back to the navy title
// afterwards.
void frmbuscareceita::trabalhando(bool sim)
{
    m_titulo->setText(sim ? QStringLiteral("Processando filtragem no Banco de Dados") : QStringLiteral("Pesquisa em Receitas"));
    m_titulo->setStyleSheet(sim ? QStringLiteral("color: red") : QStringLiteral("color: navy"));
}

// m_ativado makes the initial load run only on the first show. Showing the dialog again keeps the
// filters and rows the user already has.
void frmbuscareceita::showEvent(QShowEvent *evento)
{
    QDialog::showEvent(evento);
    if (m_ativado)
        return;
    m_ativado = true;
    trabalhando(true);
    // The settings are reloaded first, then the dates are set to the current month before aplica
    // uses them.
    m_terminal.releConfiguracoes();
    m_inicio->setText(primeiro_dia_mes(m_terminal.relogio()));
    m_fim->setText(ultimo_dia_mes(m_terminal.relogio()));
    aplica();
    // The row lookup needs the rows loaded by aplica. A number of 0 or less means no receipt was
    // requested. A number outside the current month's rows gives an alert and leaves the first row
    // selected.
    if (m_numeroParaAbrir > 0) {
        if (m_lista->linhaDoCodigo(m_numeroParaAbrir) < 0)
            m_terminal.interacao().alerta(QStringLiteral("Receita não encontrada no mês corrente"));
        else
            posiciona(m_numeroParaAbrir);
    }
    trabalhando(false);
    m_grade->setFocus();
}

// Reads every filter edit into one query. When the query fails, the previous rows stay in the grid
// and the error text goes along with the alert.
void frmbuscareceita::aplica()
{
    FiltroReceitas filtro{m_inicio->text(), m_fim->text(), m_cliente->text(), m_atendente->text(), m_vendedor->text(),
                          m_filial->text(), {}};
    for (int i = 0; i < 4; ++i)
        filtro.ids[i] = m_ids[i]->text();
    QString erro;
    const auto linhas = m_receitas.busca(filtro, &erro);
    // The dates are written back from the filter, so any change busca made to them shows in the
    // edits.
    m_inicio->setText(filtro.inicio);
    m_fim->setText(filtro.fim);
    if (!linhas) {
        m_terminal.interacao().alerta(QStringLiteral("Nenhum registro encontrado com a filtragem informada!"), 0, erro);
        return;
    }
    m_lista->mostra(*linhas);
    // An empty result selects nothing, so vendaAtual returns 0 and the detail grids are loaded for
    // 0.
    if (!linhas->isEmpty())
        m_grade->selectRow(0);
    // Called explicitly so the details are reloaded even when selectRow raises no row-change
    // signal.
    linhaMudou();
}

// Returns 0 when no row is current, and also when numero is null or non-numeric. Callers treat 0
// or less as no receipt selected.
qlonglong frmbuscareceita::vendaAtual() const
{
    const QModelIndex atual = m_grade->currentIndex();
    return atual.isValid() ? m_lista->registro(atual.row()).value(QStringLiteral("numero")).toLongLong() : 0;
}

// Returns an empty record when no row is current. documentos and editaCliente check for that with
// isEmpty.
QSqlRecord frmbuscareceita::registroAtual() const
{
    const QModelIndex atual = m_grade->currentIndex();
    return atual.isValid() ? m_lista->registro(atual.row()) : QSqlRecord();
}

// When the receipt is not among the loaded rows, the selection stays where it was, but the details
// are still reloaded for the current row.
void frmbuscareceita::posiciona(qlonglong venda)
{
    const int linha = m_lista->linhaDoCodigo(venda);
    if (linha >= 0)
        m_grade->selectRow(linha);
    linhaMudou();
}

// Used after a command changes a receipt. It reruns the current filter and then selects the same
// receipt again. If the receipt no longer matches the filter, the first row selected by aplica
// stays selected.
void frmbuscareceita::recarrega(qlonglong venda)
{
    aplica();
    posiciona(venda);
}

// Items and payments are always reloaded. The open tab is reloaded only when it is not the first,
// so hidden tabs load only when they are opened. A failed lookup shows an empty grid.
void frmbuscareceita::linhaMudou()
{
    const qlonglong venda = vendaAtual();
    m_linhas->mostra(m_receitas.linhas(venda).value_or(QList<QSqlRecord>()));
    m_pgtos->mostra(m_receitas.pagamentos(venda).value_or(QList<QSqlRecord>()));
    if (m_paginas->currentIndex() > 0)
        paginaMudou(m_paginas->currentIndex());
}

// The argument is the tab index. Index 0 and index 4 fall through to the default case because
// their models are already filled by linhaMudou.
void frmbuscareceita::paginaMudou(int pagina)
{
    const qlonglong venda = vendaAtual();
    switch (pagina) {
    case 1: {
        // A copy of the current receipt record, extended with the delivery fields. When a delivery
        // field has the same name as a receipt field, it is appended as a second field, and a
        // lookup by that name finds the receipt's field first.
        QSqlRecord r = registroAtual();
        const QSqlRecord entrega = m_receitas.enderecoEntrega(venda);
        for (int i = 0; i < entrega.count(); ++i)
            r.append(entrega.field(i));
        m_dados->mostra(r);
        m_linhasDados->mostra(m_receitas.linhas(venda).value_or(QList<QSqlRecord>()));
        break;
    }
    case 2:
        m_devolvidos->mostra(m_receitas.devolvidos(venda).value_or(QList<QSqlRecord>()));
        break;
    case 3:
        m_servicos->mostra(m_receitas.servicos(venda).value_or(QList<QSqlRecord>()));
        break;
    case 5:
        m_despesas->mostra(m_receitas.despesas(venda).value_or(QList<QSqlRecord>()));
        break;
    default:
        break;
    }
}

bool frmbuscareceita::eventFilter(QObject *objeto, QEvent *evento)
{
    // Checked before the key handling. Returning false lets the focus change go ahead while the
    // dates are checked.
    if (evento->type() == QEvent::FocusOut && (objeto == m_inicio || objeto == m_fim)) {
        dataInvalida();
        return false;
    }
    if (evento->type() != QEvent::KeyPress)
        return QDialog::eventFilter(objeto, evento);
    const int tecla = static_cast<QKeyEvent *>(evento)->key();
    const bool enter = tecla == Qt::Key_Return || tecla == Qt::Key_Enter;
    // Keys in the results grid go to teclaNaLista. Any key it does not handle, such as the arrow
    // keys, reaches the grid as usual.
    if (objeto == m_grade)
        return teclaNaLista(tecla);
    if (objeto == m_buscaVenda || objeto == m_buscaNfce) {
        if (enter) {
            if (objeto == m_buscaVenda)
                localiza(m_buscaVenda, "numero", QStringLiteral("Numero de movimento não encontrado !"));
            else
                localiza(m_buscaNfce, "nfce_numero", QStringLiteral("NFCe não não encontrada !"));
            // Enter is consumed, so neither the edit nor the dialog acts on it.
            return true;
        }
        // Consumed so that QDialog does not treat Escape as reject. Escape here only returns focus
        // to the results grid.
        if (tecla == Qt::Key_Escape) {
            m_grade->setFocus();
            return true;
        }
        // Other keys pass through, so typing in the search edits works normally.
        return false;
    }
    // In the filter edits, only Enter is handled here, and in the other grids nothing is.
    if (!enter)
        return false;
    if (objeto == m_cliente) {
        enterNoCliente();
        return true;
    }
    if (objeto == m_atendente) {
        enterNoFuncionario(m_atendente, m_nomeAtendente, QStringLiteral("O atendente solicitado não foi encontrado !"));
        return true;
    }
    if (objeto == m_vendedor) {
        enterNoFuncionario(m_vendedor, m_nomeVendedor, QStringLiteral("O vendedor solicitado não foi encontrado !"));
        return true;
    }
    return false;
}

// The shortcuts shown on the buttons work only while the results grid has focus. A false return
// lets the grid handle the key itself.
bool frmbuscareceita::teclaNaLista(int tecla)
{
    switch (tecla) {
    case Qt::Key_Escape:
        reject();
        return true;
    case Qt::Key_Delete:
        estorna();
        return true;
    case Qt::Key_F3:
        trocaVendedor();
        return true;
    case Qt::Key_F5:
        documentos();
        return true;
    case Qt::Key_F6:
        editaCliente();
        return true;
    case Qt::Key_F9:
        m_buscaNfce->setFocus();
        m_buscaNfce->selectAll();
        return true;
    // F10 moves focus to the filter area, starting at the start date.
    case Qt::Key_F10:
        m_inicio->setFocus();
        return true;
    case Qt::Key_F11:
        m_buscaVenda->setFocus();
        m_buscaVenda->selectAll();
        return true;
    default:
        return false;
    }
}

// A linear search over the rows already loaded, so a receipt outside the current filter is
// reported as not found. The first matching row wins. Empty or non-numeric text gives 0, which
// never matches and ends in the alert.
void frmbuscareceita::localiza(QLineEdit *campo, const char *coluna, const QString &naoAchou)
{
    // Spaces are trimmed, so " 123 " searches for 123.
    const qlonglong numero = campo->text().trimmed().toLongLong();
    for (int i = 0; i < m_lista->rowCount(); ++i) {
        if (numero > 0 && m_lista->registro(i).value(QLatin1String(coluna)).toLongLong() == numero) {
            m_grade->selectRow(i);
            linhaMudou();
            m_grade->setFocus();
            return;
        }
    }
    m_terminal.interacao().alerta(naoAchou);
}

// Any confirmation and the cancellation itself are left to m_estorno. The grid is refreshed only
// when it reports success.
void frmbuscareceita::estorna()
{
    const qlonglong venda = vendaAtual();
    if (venda <= 0) {
        m_terminal.interacao().bipe();
        m_terminal.interacao().alerta(QStringLiteral("Não existe movimento para cancelar !"));
        return;
    }
    if (m_estorno.estorna(venda))
        recarrega(venda);
}

// With no receipt selected, it returns without any alert. The employee search is passed in as a
// callback, so m_receitas decides when to ask. The callback gives nullopt when no search function
// was supplied.
void frmbuscareceita::trocaVendedor()
{
    const qlonglong venda = vendaAtual();
    if (venda <= 0)
        return;
    const bool trocou = m_receitas.trocaVendedor(venda, [this]() -> std::optional<Usuario> {
        if (!m_extras.pesquisaFuncionario)
            return std::nullopt;
        return m_extras.pesquisaFuncionario();
    });
    if (trocou)
        recarrega(venda);
}

// Cancelled receipts are refused with a beep. The callback gets the receipt number and its total.
// The grid is refreshed after every call, because no result is returned.
void frmbuscareceita::documentos()
{
    const QSqlRecord r = registroAtual();
    if (r.isEmpty())
        return;
    if (r.value(QStringLiteral("estornado")).toBool()) {
        m_terminal.interacao().bipe();
        m_terminal.interacao().alerta(QStringLiteral("A receita foi cancelada !"));
        return;
    }
    if (!m_extras.documentos) {
        m_terminal.interacao().alerta(naoDisponivel);
        return;
    }
    const qlonglong venda = r.value(QStringLiteral("numero")).toLongLong();
    m_extras.documentos(venda, r.value(QStringLiteral("total")).toDouble());
    recarrega(venda);
}

// podeEditarCliente can refuse the edit before anything is shown. The grid is refreshed only when
// editaCliente reports a change.
void frmbuscareceita::editaCliente()
{
    const QSqlRecord r = registroAtual();
    if (r.isEmpty())
        return;
    const int cliente = r.value(QStringLiteral("codigo")).toInt();
    if (!m_receitas.podeEditarCliente(cliente, true))
        return;
    const qlonglong venda = r.value(QStringLiteral("numero")).toLongLong();
    if (m_receitas.editaCliente(venda, cliente, r.value(QStringLiteral("nome_cliente")).toString(), m_extras.editaCliente))
        recarrega(venda);
}

// The item line comes from the grid passed in, while the receipt number comes from the results
// grid's current row. Nothing is reloaded afterwards.
void frmbuscareceita::programaEntrega(QTableView *grade)
{
    const QModelIndex atual = grade->currentIndex();
    if (!atual.isValid())
        return;
    const auto *modelo = static_cast<const ModeloRegistros *>(grade->model());
    const QSqlRecord linha = modelo->registro(atual.row());
    m_receitas.programaEntrega(vendaAtual(), linha, m_extras.programaEntrega);
}

// A successful redo closes the dialog with accept, the only path that accepts it.
void frmbuscareceita::refazVenda()
{
    const qlonglong venda = vendaAtual();
    if (venda <= 0)
        return;
    if (!m_extras.venda) {
        m_terminal.interacao().alerta(naoDisponivel);
        return;
    }
    if (m_receitas.refazVenda(venda, *m_extras.venda))
        accept();
}

// Empty text opens the client search. If the search is missing or cancelled, it returns with the
// fields unchanged. Otherwise the text is read as the client code.
void frmbuscareceita::enterNoCliente()
{
    const QString texto = m_cliente->text().trimmed();
    std::optional<int> codigo;
    if (texto.isEmpty()) {
        if (m_extras.pesquisaCliente)
            codigo = m_extras.pesquisaCliente(0);
        if (!codigo)
            return;
    } else {
        // The validator allows only digits, but digits beyond the int range make toInt return 0,
        // so code 0 is looked up.
        codigo = texto.toInt();
    }
    const auto cliente = Catalogo(m_terminal.dm().banco(), m_terminal.relogio()).clientePorCodigo(*codigo);
    if (!cliente) {
        m_terminal.interacao().bipe();
        m_terminal.interacao().alerta(QStringLiteral("O cliente solicitado não foi encontrado !"));
        m_cliente->clear();
        m_nomeCliente->clear();
        return;
    }
    // Rewrites the code in its normalized form, so "007" becomes "7". Focus then moves to the
    // start date.
    m_cliente->setText(QString::number(*codigo));
    m_nomeCliente->setText(cliente->value(QStringLiteral("nome")).toString());
    m_inicio->setFocus();
}

// Takes one of three paths. Empty text clears the name and moves focus on. Exactly "0" opens the
// employee search, and a chosen employee fills both code and name while focus stays put. Any other
// code is looked up, and focus moves on only when it is found.
void frmbuscareceita::enterNoFuncionario(QLineEdit *codigo, QLabel *nome, const QString &naoAchou)
{
    const QString texto = codigo->text().trimmed();
    if (texto.isEmpty()) {
        nome->clear();
        focusNextChild();
        return;
    }
    // Only the text "0" opens the search. "00" is not equal to it and goes to the name lookup for
    // code 0 instead.
    if (texto == u"0") {
        if (m_extras.pesquisaFuncionario) {
            if (const auto f = m_extras.pesquisaFuncionario()) {
                codigo->setText(QString::number(f->codigo));
                nome->setText(f->nome);
            }
        }
        return;
    }
    if (const auto n = nome_funcionario(m_terminal.dm().banco(), texto.toInt())) {
        nome->setText(*n);
        focusNextChild();
        return;
    }
    // A code that is not found clears both the code and the name, so no stale filter is left
    // behind.
    m_terminal.interacao().bipe();
    m_terminal.interacao().alerta(naoAchou);
    codigo->clear();
    nome->clear();
}

// Leaving a date that is not one: the last sixty days.
void frmbuscareceita::dataInvalida()
{
    // Runs on every focus-out from either date edit, including moving from one to the other. An
    // empty masked edit does not parse, so it counts as invalid.
    const auto valida = [](QLineEdit *c) { return QDate::fromString(c->text(), formatoData).isValid(); };
    // Both edits are replaced when either one is invalid, so a valid start date is overwritten
    // when only the end date is wrong.
    if (valida(m_inicio) && valida(m_fim))
        return;
    const QDate hoje = m_terminal.relogio().hoje();
    m_inicio->setText(hoje.addDays(-60).toString(formatoData));
    m_fim->setText(hoje.toString(formatoData));
}

} // namespace orvex
