/*
 * A dialog that lists the shop's NFC-e documents and runs fiscal operations on them. The filter
 * fields and radio groups become a FiltroNfce and an order that aplica passes to lista_nfce. The
 * result fills the document grid, the products total and the payment-forms grid. The current row
 * drives mostraAtual, which fills the items, the web-service log and the XML file paths. Commands
 * act through m_gerenciador on the current document's "numero" (atual) or on every listed one
 * (listados), and most call aplica again so the grid shows the new state. The grid layout is saved
 * when the dialog finishes. The month's period is set and applied on first show.
 */
#include "frmgerenciadornfce.h"

#include "frmanular.h"
#include "frmemailnfce.h"

#include "data/funcoes.h"
#include "data/interacao.h"
#include "data/relogio.h"
#include "print/terminal.h"
#include "ui/componentes.h"
#include "ui/exporta_csv.h"
#include "ui/frmbuscacli.h"
#include "ui/layout_grade.h"
#include "ui/modelo_registros.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlField>
#include <QRegularExpressionValidator>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace orvex {

using Formato = ColunaGrade::Formato;

namespace {

// The document grid's colours by situation; each rule over the one before.
std::optional<CoresLinha> cores_nfce(const QSqlRecord &r)
{
    // Reads a column by name and turns it into a bool through booleano.
    auto b = [&r](const char *coluna) { return booleano(r.value(QString::fromLatin1(coluna))); };
    CoresLinha c;
    // A document not transmitted always gets red text. If its number was also made unusable, it is
    // white on grey instead.
    if (!b("NFCe_Transmitida")) {
        c.texto = QColor(Qt::red);
        if (b("NFCE_Numero_Inutilizado")) {
            c.fundo = QColor(Qt::gray);
            c.texto = QColor(Qt::white);
        }
    }
    // Later rules replace the background, and archiving also replaces the text colour. A
    // cancelled, archived row therefore shows the archived colours.
    if (b("NFCE_Emitida_em_Contingencia"))
        c.fundo = QColor(166, 202, 240);
    if (b("nfce_cancelada"))
        c.fundo = QColor(Qt::yellow);
    if (b("NFCe_Arquivada")) {
        c.fundo = QColor(244, 247, 252); // inactive border
        c.texto = QColor(180, 180, 180); // active border
    }
    // This is only reached with both colours unset for a transmitted document with none of the
    // other flags; such a row keeps the default colours.
    if (!c.texto.isValid() && !c.fundo.isValid())
        return std::nullopt;
    return c;
}

QTableView *gradeDe(ModeloRegistros *modelo, const char *nome)
{
    // Creates the named grid and binds it to the model.
    QTableView *g = novaGrade(QString::fromLatin1(nome));
    ligaGrade(g, modelo);
    return g;
}

QLineEdit *campoData(const char *nome)
{
    auto *e = new QLineEdit;
    e->setObjectName(QString::fromLatin1(nome));
    // The mask fixes the dd/dd/dddd shape. dataDo parses the text with formatoData, and text that
    // does not match, such as a half-typed date, gives an invalid QDate.
    e->setInputMask(QStringLiteral("99/99/9999"));
    e->setMaximumWidth(100);
    return e;
}

QDate dataDo(const QLineEdit *campo)
{
    return QDate::fromString(campo->text(), formatoData);
}

} // namespace

// m_gerenciador gets the same extras. The save dialog is also copied out of them, for exportaCsv.
frmgerenciadornfce::frmgerenciadornfce(Terminal &terminal, ExtrasGerenciadorNfce extras, QWidget *pai)
    : QDialog(pai)
    , m_terminal(terminal)
    , m_gerenciador(terminal, extras)
    , m_salvarComo(extras.salvarComo)
    , m_edtdti(campoData("edtdti"))
    , m_edtdtf(campoData("edtdtf"))
    , m_edtcodigo(new QLineEdit)
    , m_edtnome(new QLineEdit)
    , m_edtbusca(new QLineEdit)
    , m_edtvlprod(new QLineEdit)
    , m_naoEnviado(new QLineEdit)
    , m_enviado(new QLineEdit)
    , m_rgstatus(new QButtonGroup(this))
    , m_rgordem(new QButtonGroup(this))
{
    setObjectName(QStringLiteral("frmgerenciadornfce"));
    setWindowTitle(QStringLiteral("Gerenciamento de NFCe "));
    resize(1100, 700);

    // Each column is a field, title, format and width. cores_nfce colours every row. "numero" is
    // the internal key that atual, listados and the commands use; it differs from the nfce_numero
    // shown first.
    m_modelo = new ModeloColorido({{QStringLiteral("nfce_numero"), QStringLiteral("NFCe Nro."), Formato::Inteiro, 70},
                               {QStringLiteral("desc_status_transmissao"), QStringLiteral("Transmissão"), Formato::Texto, 150},
                               {QStringLiteral("nfce_data_emissao"), QStringLiteral("Data"), Formato::Data, 80},
                               {QStringLiteral("nfce_hora_emissao"), QStringLiteral("Hora"), Formato::Texto, 65},
                               {QStringLiteral("destinatario_codigo"), QStringLiteral("Cliente"), Formato::Inteiro, 60},
                               {QStringLiteral("destinatario_nome"), QStringLiteral("Nome"), Formato::Texto, 200},
                               {QStringLiteral("total_vl_prod"), QStringLiteral("Produtos R$"), Formato::Valor, 90},
                               {QStringLiteral("total_vl_desconto"), QStringLiteral("Desconto R$"), Formato::Valor, 90},
                               {QStringLiteral("total_vl_arradondamento"), QStringLiteral("Arredondamento R$"), Formato::Valor, 110},
                               {QStringLiteral("total_vl_descontos"), QStringLiteral("Descontos R$"), Formato::Valor, 90},
                               {QStringLiteral("NFCE_protocolo"), QStringLiteral("Protocolo de Aut."), Formato::Texto, 130},
                               {QStringLiteral("nfce_chave"), QStringLiteral("Chave da NFCe"), Formato::Texto, 320},
                               {QStringLiteral("numero"), QStringLiteral("Ordem"), Formato::Inteiro, 60}},
                              cores_nfce, this);
    m_modeloItens = new ModeloColorido({{QStringLiteral("codigo"), QStringLiteral("Código"), Formato::Inteiro, 60},
                                     {QStringLiteral("ref"), QStringLiteral("Referência"), Formato::Texto, 90},
                                     {QStringLiteral("descricao"), QStringLiteral("Descrição"), Formato::Texto, 220},
                                     {QStringLiteral("un"), QStringLiteral("UN"), Formato::Texto, 40},
                                     {QStringLiteral("barra"), QStringLiteral("Cod.Barras"), Formato::Texto, 110},
                                     {QStringLiteral("ncm"), QStringLiteral("NCM / SH"), Formato::Texto, 80},
                                     {QStringLiteral("qtde"), QStringLiteral("Qtde"), Formato::Qtde, 70},
                                     {QStringLiteral("valor_bruto_unitario"), QStringLiteral("Valor R$"), Formato::Valor, 80},
                                     {QStringLiteral("desconto_percentual"), QStringLiteral("Desconto %"), Formato::Valor, 80},
                                     {QStringLiteral("desconto_valor"), QStringLiteral("Desconto R$"), Formato::Valor, 80},
                                     {QStringLiteral("valor_liquido_unitario"), QStringLiteral("Líquido Unit."), Formato::Valor, 90},
                                     {QStringLiteral("valor_bruto_total"), QStringLiteral("Valor Bruto Total"), Formato::Valor, 110},
                                     {QStringLiteral("valor_liquido_total"), QStringLiteral("Valor Líquido Total"), Formato::Valor, 110}},
                                    {}, this);
    m_modeloLog = new ModeloColorido({{QStringLiteral("data"), QStringLiteral("Data"), Formato::Data, 80},
                                   {QStringLiteral("hora"), QStringLiteral("Hora"), Formato::Texto, 65},
                                   {QStringLiteral("cStat"), QStringLiteral("cStat"), Formato::Inteiro, 50},
                                   {QStringLiteral("cMotivo"), QStringLiteral("cMotivo"), Formato::Texto, 300},
                                   {QStringLiteral("obs"), QStringLiteral("Operação"), Formato::Texto, 220},
                                   {QStringLiteral("protocolo"), QStringLiteral("Protocolo"), Formato::Texto, 130}},
                                  {}, this);
    m_modeloFormas = new ModeloColorido({{QStringLiteral("forma"), QStringLiteral("Forma"), Formato::Texto, 160},
                                         {QStringLiteral("valor"), QStringLiteral("Valor R$"), Formato::Valor, 100}},
                                        {}, this);
    m_grade = gradeDe(m_modelo, "dbgridnfce");
    m_itens = gradeDe(m_modeloItens, "dbgridnfce1");
    m_log = gradeDe(m_modeloLog, "dbgridnfce4");
    m_formas = gradeDe(m_modeloFormas, "dbgridformas");
    // The document grid's column layout is kept in gridnfce.cnf in the work folder and written
    // back by closeEvent and done.
    m_layout = new LayoutGrade(m_grade, QDir(terminal.dm().pastaTrabalho()).filePath(QStringLiteral("gridnfce.cnf")));

    // The filter.
    m_edtcodigo->setObjectName(QStringLiteral("edtcodigo"));
    // The code is read-only and filled only by procuraCliente; filtro does not use it, only the
    // name.
    m_edtcodigo->setReadOnly(true);
    m_edtcodigo->setMaximumWidth(70);
    m_edtnome->setObjectName(QStringLiteral("edtnome"));
    m_edtnome->setMaxLength(30);
    maiusculas(m_edtnome);
    m_edtbusca->setObjectName(QStringLiteral("edtbusca"));
    m_edtbusca->setMaxLength(6);
    // The search field accepts up to six digits; procuraNumero reads it when Enter is pressed in
    // it.
    m_edtbusca->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,6}")), m_edtbusca));
    m_edtvlprod->setObjectName(QStringLiteral("edtvlprod"));
    m_edtvlprod->setReadOnly(true);
    m_edtvlprod->setAlignment(Qt::AlignRight);
    auto *status = new QGroupBox(QStringLiteral("Situação"));
    status->setObjectName(QStringLiteral("rgstatus"));
    auto *ls = new QHBoxLayout(status);
    const QStringList situacoes{QStringLiteral("Canceladas"), QStringLiteral("Enviadas"), QStringLiteral("Não enviadas"),
                                QStringLiteral("Todas")};
    // Button ids are the list positions 0 to 3. filtro casts the checked id to SituacaoNfce, and
    // the next line checks Todas by its enum value, so this order must match that enum.
    for (int i = 0; i < situacoes.size(); ++i) {
        auto *r = new QRadioButton(situacoes.at(i));
        r->setFocusPolicy(Qt::NoFocus);
        m_rgstatus->addButton(r, i);
        ls->addWidget(r);
    }
    m_rgstatus->button(int(SituacaoNfce::Todas))->setChecked(true);
    auto *ordem = new QGroupBox(QStringLiteral("Ordem"));
    ordem->setObjectName(QStringLiteral("rgordem"));
    auto *lo = new QHBoxLayout(ordem);
    const QStringList ordens{QStringLiteral("Seq.natural"), QStringLiteral("Número"), QStringLiteral("Dt.Emissão")};
    // Likewise, ids 0 to 2 here are cast to OrdemNfce in aplica, so the list order must follow
    // that enum.
    for (int i = 0; i < ordens.size(); ++i) {
        auto *r = new QRadioButton(ordens.at(i));
        r->setFocusPolicy(Qt::NoFocus);
        m_rgordem->addButton(r, i);
        lo->addWidget(r);
    }
    m_rgordem->button(int(OrdemNfce::Emissao))->setChecked(true);
    // Changing the order alone takes effect at once.
    connect(m_rgordem, &QButtonGroup::idClicked, this, [this] { aplica(); });

    auto *filtros = new QGridLayout;
    filtros->addWidget(new QLabel(QStringLiteral("Dt.Inicial")), 0, 0);
    filtros->addWidget(m_edtdti, 0, 1);
    filtros->addWidget(new QLabel(QStringLiteral("Dt.Final")), 0, 2);
    filtros->addWidget(m_edtdtf, 0, 3);
    filtros->addWidget(new QLabel(QStringLiteral("Cliente")), 0, 4);
    filtros->addWidget(m_edtcodigo, 0, 5);
    auto *busca = novoBotao(QStringLiteral("..."), "btbuscacli");
    busca->setMaximumWidth(30);
    connect(busca, &QPushButton::clicked, this, &frmgerenciadornfce::procuraCliente);
    filtros->addWidget(busca, 0, 6);
    filtros->addWidget(m_edtnome, 0, 7);
    filtros->addWidget(new QLabel(QStringLiteral("Nro. NFCe")), 0, 8);
    filtros->addWidget(m_edtbusca, 0, 9);
    auto *aplicar = novoBotao(QStringLiteral("&Aplicar"), "btaplicar");
    connect(aplicar, &QPushButton::clicked, this, [this] { aplica(); });
    filtros->addWidget(aplicar, 0, 10);
    filtros->addWidget(status, 1, 0, 1, 5);
    filtros->addWidget(ordem, 1, 5, 1, 4);
    filtros->addWidget(new QLabel(QStringLiteral("Total produtos R$")), 1, 9);
    filtros->addWidget(m_edtvlprod, 1, 10);

    // The current document's pages.
    m_naoEnviado->setObjectName(QStringLiteral("edtarquivo_XML_nao_Enviado"));
    m_naoEnviado->setReadOnly(true);
    m_enviado->setObjectName(QStringLiteral("edtarquivo_XML_Enviado"));
    m_enviado->setReadOnly(true);
    auto *paginas = new QTabWidget;
    paginas->setFocusPolicy(Qt::NoFocus);
    paginas->addTab(m_itens, QStringLiteral("Itens"));
    paginas->addTab(m_formas, QStringLiteral("Pagamentos"));
    auto *ws = new QWidget;
    auto *lw = new QVBoxLayout(ws);
    lw->addWidget(m_log);
    auto *arquivos = new QGridLayout;
    arquivos->addWidget(new QLabel(QStringLiteral("XML não enviado")), 0, 0);
    arquivos->addWidget(m_naoEnviado, 0, 1);
    arquivos->addWidget(new QLabel(QStringLiteral("XML enviado")), 1, 0);
    arquivos->addWidget(m_enviado, 1, 1);
    lw->addLayout(arquivos);
    paginas->addTab(ws, QStringLiteral("Web service"));

    // The commands.
    auto *botoes = new QGridLayout;
    int n = 0;
    // Lays buttons out six per row. The seventh button (n = 6) goes to row 1, column 0. The button
    // is returned so a tooltip can be set on it.
    auto botao = [&](const QString &texto, const char *nome, const std::function<void()> &acao) {
        auto *b = novoBotao(texto, nome);
        connect(b, &QPushButton::clicked, this, acao);
        botoes->addWidget(b, n / 6, n % 6);
        ++n;
        return b;
    };
    // noAtual does nothing without a current document and, by default, calls aplica afterwards.
    // Printing, XML export and e-mail pass false because they change nothing that is listed.
    botao(QStringLiteral("F2 - Consultar"), "btconsultar", [this] { noAtual([this](int r) { m_gerenciador.consulta(r); }); });
    botao(QStringLiteral("F5 - DANFCe"), "btdanfce", [this] { noAtual([this](int r) { m_gerenciador.reimprime(r); }, false); });
    // Only cancelling warns when there is no current document; the other single-document commands
    // stay silent.
    botao(QStringLiteral("F6 - Cancelar"), "btcancelar", [this] {
        if (!atual()) {
            m_terminal.interacao().alerta(QStringLiteral("Não existe NF para cancelar !!"));
            return;
        }
        noAtual([this](int r) { m_gerenciador.cancela(r); });
    });
    botao(QStringLiteral("F8 - Exportar XML"), "btexportar", [this] { noAtual([this](int r) { m_gerenciador.exportaXml(r); }, false); });
    // Works on every document in the grid, in grid order, whatever is selected.
    botao(QStringLiteral("F9 - Exportar arquivos"), "btexportartodos", [this] { m_gerenciador.exportaArquivos(listados()); });
    // The window turns yellow and its title shows the document being processed, through the
    // callback's number. Both are restored after processaPendencias returns, and then the list is
    // read again.
    botao(QStringLiteral("Processar pendências"), "btpendencias", [this] {
        const QString titulo = windowTitle();
        const QPalette antes = palette();
        QPalette amarelo = antes;
        amarelo.setColor(QPalette::Window, Qt::yellow);
        setPalette(amarelo);
        m_gerenciador.processaPendencias(listados(), [this](int nNF) { setWindowTitle(QStringLiteral("Processando NFCe %1").arg(nNF)); });
        setWindowTitle(titulo);
        setPalette(antes);
        aplica();
    });
    botao(QStringLiteral("Processar a pendência"), "btpendencia", [this] { noAtual([this](int r) { m_gerenciador.processaPendencia(r); }); });
    // The same call over all listed documents; this button passes false and "Consultar tudo"
    // passes true.
    botao(QStringLiteral("Consulta NFCe s/Prot."), "btconsultasemprot", [this] {
        m_gerenciador.consultaLista(listados(), false);
        aplica();
    });
    botao(QStringLiteral("Consultar tudo"), "btconsultartudo", [this] {
        m_gerenciador.consultaLista(listados(), true);
        aplica();
    });
    botao(QStringLiteral("Exportar p/CSV (Excel)"), "btcsv", [this] { exportaCsv(); });
    botao(QStringLiteral("Enviar XML p/Contab."), "btcontabilidade", [this] {
        // Takes the filter itself rather than the listed numbers and reports progress in the
        // window title.
        m_gerenciador.enviaContabilidade(filtro(), [this](const QString &t) { setWindowTitle(t); });
    });
    botao(QStringLiteral("Arquivar/Desarquivar"), "btarquivar", [this] { noAtual([this](int r) { m_gerenciador.arquiva(r); }); });
    botao(QStringLiteral("Inutilizar numeração"), "btinutilizar", [this] {
        // Not tied to the current row. The list is read again because numbers may have been marked
        // as made unusable.
        m_gerenciador.inutiliza();
        aplica();
    });
    botao(QStringLiteral("Apagar NFCe"), "btapagar", [this] { noAtual([this](int r) { m_gerenciador.apaga(r); }); })
        ->setToolTip(QStringLiteral("Apagar a NFCe selecionada se esta não foi transmitida nem inutilizada"));
    botao(QStringLiteral("Email para Destinatário"), "btemail", [this] { noAtual([this](int r) { m_gerenciador.emailDestinatario(r); }, false); });
    botao(QStringLiteral("ESC - Voltar"), "btvoltar", [this] { reject(); });

    auto *corpo = new QVBoxLayout(this);
    corpo->addWidget(novoTitulo(QStringLiteral("Gerenciamento de NFCe")));
    corpo->addLayout(filtros);
    corpo->addWidget(m_grade, 3);
    corpo->addWidget(paginas, 2);
    corpo->addLayout(botoes);

    // Every change of current row refreshes the detail pages.
    connect(m_grade->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { mostraAtual(); });
    // Leaving a date with an impossible one puts the default back.
    for (QLineEdit *campo : {m_edtdti, m_edtdtf})
        connect(campo, &QLineEdit::editingFinished, this, [this] {
            // Both fields are rewritten whichever one was edited, because normaliza_periodo may
            // change either.
            QString inicio = m_edtdti->text(), fim = m_edtdtf->text();
            normaliza_periodo(inicio, fim, m_terminal.relogio());
            m_edtdti->setText(inicio);
            m_edtdtf->setText(fim);
        });
    // The four filter fields and the four grids route their keys through eventFilter.
    for (QWidget *w : {static_cast<QWidget *>(m_edtdti), static_cast<QWidget *>(m_edtdtf), static_cast<QWidget *>(m_edtnome),
                       static_cast<QWidget *>(m_edtbusca), static_cast<QWidget *>(m_grade), static_cast<QWidget *>(m_itens),
                       static_cast<QWidget *>(m_log), static_cast<QWidget *>(m_formas)})
        w->installEventFilter(this);
}

frmgerenciadornfce::~frmgerenciadornfce() = default;

FiltroNfce frmgerenciadornfce::filtro() const
{
    FiltroNfce f;
    f.inicio = dataDo(m_edtdti);
    f.fim = dataDo(m_edtdtf);
    // checkedId is -1 when no button is checked. Clamping makes that situation 0, the first list
    // entry.
    f.situacao = SituacaoNfce(std::max(0, m_rgstatus->checkedId()));
    f.nome = m_edtnome->text();
    return f;
}

int frmgerenciadornfce::atual() const
{
    const QModelIndex i = m_grade->currentIndex();
    // Gives 0 when there is no current row, and callers treat 0 as "no document".
    return i.isValid() ? m_modelo->registro(i.row()).value(QStringLiteral("numero")).toInt() : 0;
}

QList<int> frmgerenciadornfce::listados() const
{
    QList<int> registros;
    // The "numero" of every loaded row, in the grid's current order.
    for (int i = 0; i < m_modelo->rowCount(); ++i)
        registros << m_modelo->registro(i).value(QStringLiteral("numero")).toInt();
    return registros;
}

void frmgerenciadornfce::aplica()
{
    // The current document is remembered before reloading so it can be selected again.
    const int antes = atual();
    QString erro;
    const auto lista = lista_nfce(m_terminal.dm().banco(), filtro(), OrdemNfce(std::max(0, m_rgordem->checkedId())), &erro);
    // On a read error the grid, total and forms keep what they showed before.
    if (!lista) {
        m_terminal.interacao().alerta(QStringLiteral("Não foi possível ler as NFCe"), 0, erro);
        return;
    }
    m_modelo->mostra(lista->documentos);
    m_edtvlprod->setText(formata_valor(lista->totalProdutos).trimmed());
    QList<QSqlRecord> formas;
    for (const TotalForma &t : lista->formas) {
        // Each total becomes a record whose field names match m_modeloFormas's columns.
        QSqlRecord r;
        r.append(QSqlField(QStringLiteral("forma"), QMetaType(QMetaType::QString)));
        r.append(QSqlField(QStringLiteral("valor"), QMetaType(QMetaType::Double)));
        r.setValue(0, t.forma);
        r.setValue(1, t.valor);
        formas << r;
    }
    m_modeloFormas->mostra(formas);
    // The document that was current, else the last one.
    int linha = m_modelo->rowCount() - 1;
    for (int i = 0; antes && i < m_modelo->rowCount(); ++i)
        if (m_modelo->registro(i).value(QStringLiteral("numero")).toInt() == antes)
            linha = i;
    if (linha >= 0)
        m_grade->setCurrentIndex(m_modelo->index(linha, 0));
    // Called directly because, with an empty list, no row change is signalled and the details
    // would otherwise stay stale.
    mostraAtual();
    m_grade->setFocus();
}

void frmgerenciadornfce::mostraAtual()
{
    const int registro = atual();
    const Banco &loja = m_terminal.dm().banco();
    // With no current document, items and log are cleared and both file fields are set from an
    // empty record, which leaves them empty.
    m_modeloItens->mostra(registro ? itens_nfce(loja, registro) : QList<QSqlRecord>{});
    m_modeloLog->mostra(registro ? historico_nfce(loja, registro) : QList<QSqlRecord>{});
    const QModelIndex i = m_grade->currentIndex();
    const QSqlRecord r = i.isValid() ? m_modelo->registro(i.row()) : QSqlRecord();
    m_naoEnviado->setText(r.value(QStringLiteral("arquivo_XML_nao_Enviado")).toString());
    m_enviado->setText(r.value(QStringLiteral("arquivo_XML_Enviado")).toString());
}

void frmgerenciadornfce::noAtual(const std::function<void(int)> &operacao, bool relista)
{
    const int registro = atual();
    if (!registro)
        return;
    // The operation gets the current "numero", and the grid is reread only when relista is true.
    operacao(registro);
    if (relista)
        aplica();
}

void frmgerenciadornfce::exportaCsv()
{
    // The dialog starts in the desktop folder. The filter is in "description|pattern" form, which
    // salvarComo splits.
    const QString inicio = QDir(QStandardPaths::writableLocation(QStandardPaths::DesktopLocation)).filePath(QString());
    const QString nome = m_salvarComo ? m_salvarComo(inicio, QStringLiteral("Arquivos CSV|*.CSV")) : QString();
    // No name, whether from a cancelled dialog or because no save dialog was provided, means no
    // export.
    if (nome.isEmpty())
        return;
    // exporta_csv returns the file it wrote, or empty on failure. The failure message adds ".csv"
    // to the name chosen.
    const QString arquivo = exporta_csv(*m_modelo, nome);
    if (arquivo.isEmpty()) {
        m_terminal.interacao().alerta(QStringLiteral("Não foi possível gravar %1.csv").arg(nome));
        return;
    }
    m_terminal.interacao().alerta(QStringLiteral("Os dados foram exportados para %1").arg(arquivo));
}

void frmgerenciadornfce::procuraNumero()
{
    const int numero = m_edtbusca->text().toInt();
    // Searches the loaded rows by nfce_numero, the number shown, not by "numero". An empty or zero
    // entry, or no match, only beeps.
    for (int i = 0; numero && i < m_modelo->rowCount(); ++i)
        if (m_modelo->registro(i).value(QStringLiteral("nfce_numero")).toInt() == numero) {
            m_grade->setCurrentIndex(m_modelo->index(i, 0));
            m_grade->setFocus();
            return;
        }
    m_terminal.interacao().bipe();
}

void frmgerenciadornfce::procuraCliente()
{
    // The search opens on the code already chosen. The name is cut to 30 characters to fit the
    // field's limit.
    if (const auto c = frmbuscacli::escolhe(m_terminal, {}, m_edtcodigo->text().toInt(), {}, this)) {
        m_edtcodigo->setText(c->value(QStringLiteral("codigo")).toString());
        m_edtnome->setText(c->value(QStringLiteral("nome")).toString().left(30).toUpper());
    }
}

bool frmgerenciadornfce::eventFilter(QObject *objeto, QEvent *evento)
{
    if (evento->type() != QEvent::KeyPress)
        return QDialog::eventFilter(objeto, evento);
    const int tecla = static_cast<QKeyEvent *>(evento)->key();
    const QList<QWidget *> campos{m_edtdti, m_edtdtf, m_edtnome, m_edtbusca};
    // In the four filter fields, Enter and Down move to the next field and Up to the previous one,
    // clamped at both ends. From the name field (i = 2), Down goes to the search field, and there
    // it stays put. Esc goes to the grid.
    if (const qsizetype i = campos.indexOf(qobject_cast<QWidget *>(objeto)); i >= 0) {
        switch (tecla) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // In the search field, Enter looks up the number instead of moving on.
            if (objeto == m_edtbusca) {
                procuraNumero();
                return true;
            }
            [[fallthrough]];
        case Qt::Key_Down:
            campos.at(std::min(i + 1, campos.size() - 1))->setFocus();
            return true;
        case Qt::Key_Up:
            campos.at(std::max<qsizetype>(i - 1, 0))->setFocus();
            return true;
        case Qt::Key_Escape:
            m_grade->setFocus();
            return true;
        default:
            // Other keys in the filter fields, including the F keys, are left to the field.
            return QDialog::eventFilter(objeto, evento);
        }
    }
    // The commands' keys act in any grid.
    const std::pair<int, const char *> atalhos[] = {{Qt::Key_F2, "btconsultar"},    {Qt::Key_F5, "btdanfce"},
                                                    {Qt::Key_F6, "btcancelar"},     {Qt::Key_F8, "btexportar"},
                                                    {Qt::Key_F9, "btexportartodos"}, {Qt::Key_Escape, "btvoltar"}};
    // Buttons are found by the object names given in botao, so each name here must match one.
    // Escape clicks Voltar, which rejects the dialog.
    for (const auto &[t, nome] : atalhos)
        if (tecla == t) {
            findChild<QPushButton *>(QString::fromLatin1(nome))->click();
            return true;
        }
    return QDialog::eventFilter(objeto, evento);
}

void frmgerenciadornfce::showEvent(QShowEvent *evento)
{
    QDialog::showEvent(evento);
    // The first activation only: the default period, applied.
    if (m_ativado)
        return;
    m_ativado = true;
    m_edtdti->setText(primeiro_dia_mes(m_terminal.relogio()));
    m_edtdtf->setText(ultimo_dia_mes(m_terminal.relogio()));
    aplica();
}

void frmgerenciadornfce::closeEvent(QCloseEvent *evento)
{
    // The column layout is saved when the window is closed.
    m_layout->grava();
    QDialog::closeEvent(evento);
}

void frmgerenciadornfce::done(int resultado)
{
    // It is also saved when the dialog finishes with a result, as with Voltar or Esc.
    m_layout->grava();
    QDialog::done(resultado);
}

ExtrasGerenciadorNfce extras_gerenciador_nfce(Terminal &terminal, ImpressaoGrafica &grafica,
                                              std::function<ServicosFabricante *()> servicos, QWidget *pai)
{
    ExtrasGerenciadorNfce e{grafica};
    e.servicos = std::move(servicos);
    // Opens the e-mail window with the shop's way of sending, and reports true only when the
    // window was accepted, that is, the mail went out. The terminal is captured by reference.
    e.enviaEmail = [&terminal, pai](const PedidoEmail &pedido) {
        frmemailnfce janela(terminal, pedido, envio_da_loja(terminal), pai);
        return janela.exec() == QDialog::Accepted;
    };
    e.salvarComo = [pai](const QString &proposto, const QString &filtro) {
        // "Arquivos XML|*.xml" as the file dialog writes it.
        const QStringList partes = filtro.split(u'|');
        // For instance, "Arquivos CSV|*.CSV" becomes "Arquivos CSV (*.CSV)". A missing part
        // becomes empty through QStringList::value. A cancelled dialog returns an empty name.
        return QFileDialog::getSaveFileName(pai, QString(), proposto,
                                            partes.value(0) + QStringLiteral(" (") + partes.value(1) + u')');
    };
    // Returns an empty path when the dialog is cancelled.
    e.escolhePasta = [pai] { return QFileDialog::getExistingDirectory(pai); };
    e.anular = [&terminal, pai](const std::function<bool(int, const QString &, QString *)> &inutiliza) {
        // The manager's function for making numbers unusable is handed to frmanular, which calls
        // it.
        frmanular janela(terminal.interacao(), inutiliza, pai);
        janela.exec();
    };
    return e;
}

void abre_gerenciador_nfce(Terminal &terminal, ImpressaoGrafica &grafica, std::function<ServicosFabricante *()> servicos,
                           QWidget *pai)
{
    // Builds the dialog hooks for this terminal and runs the manager as a modal dialog until it is
    // closed.
    frmgerenciadornfce janela(terminal, extras_gerenciador_nfce(terminal, grafica, std::move(servicos), pai), pai);
    janela.exec();
}

} // namespace orvex
