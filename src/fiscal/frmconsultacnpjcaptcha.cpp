/*
 * Builds the federal revenue CNPJ dialog, which fetches an image challenge before any query can
 * run. showEvent and the "Nova CAPTCHA" button call novoDesafio, which stores the challenge id in
 * m_desafio and shows its PNG. consultar sends that id, the typed CNPJ and the operator's answer
 * to ConsultaCnpjReceita, then fills sixteen read-only fields and the secondary-activity list.
 * confirmar accepts only when a company name is shown, and cadastro then converts the kept
 * DadosReceita through cadastro_da_receita. ConsultaReceita wires the dialog to an HTTP adapter
 * named by the terminal's settings.
 */
#include "frmconsultacnpjcaptcha.h"

#include "data/funcoes.h"
#include "data/interacao.h"
#include "print/terminal.h"
#include "ui/componentes.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvex {

namespace {

struct Resultado {
    const char *rotulo, *nome;
};
// Order matters: consultar fills m_resultados by index from its valores array, which lists the
// same sixteen items in this order.
const Resultado resultados[] = {
    {"Tipo de Empresa", "edttipo"}, {"Razão Social", "edtrazao"},   {"Porte", "edtporte"},
    {"Abertura", "edtabertura"},    {"Fantasia", "edtfantasia"},    {"Endereço:", "edtendereco"},
    {"Número", "edtnumero"},        {"Complemento", "edtcomplemento"}, {"Bairro", "edtbairro"},
    {"Cidade", "edtcidade"},        {"UF", "edtuf"},                {"CEP", "edtcep"},
    {"Situação", "edtsituacao"},    {"CNAE Principal", "edtcnae"},  {"Endereço Eletrônico", "edtemail"},
    {"Telefone", "edttelefone"},
};

} // namespace

frmconsultacnpjcaptcha::frmconsultacnpjcaptcha(Interacao &interacao, ConsultaCnpjReceita &receita, const QString &cnpj,
                                               QWidget *pai)
    : QDialog(pai)
    , m_interacao(interacao)
    , m_receita(receita)
    , m_imagem(new QLabel)
    , m_edtcaptcha(new QLineEdit)
    , m_edtcnpj(new QLineEdit)
    , m_secundarios(new QListWidget)
{
    setObjectName(QStringLiteral("frmconsultacnpjcaptcha"));
    setWindowTitle(QStringLiteral("Consulta CNPJ"));
    m_imagem->setObjectName(QStringLiteral("imgcaptcha"));
    m_imagem->setMinimumSize(180, 50);
    m_edtcaptcha->setObjectName(QStringLiteral("edtcaptcha"));
    m_edtcnpj->setObjectName(QStringLiteral("edtcnpj"));
    // With the input mask, text() includes the dots, slash and hyphen, so consultar strips them
    // with so_digitos; cadastro passes the masked text on.
    m_edtcnpj->setInputMask(QStringLiteral("99.999.999/9999-99"));
    const QString digitos = so_digitos(cnpj);
    if (!digitos.isEmpty())
        m_edtcnpj->setText(formata_cnpj(digitos));
    m_secundarios->setObjectName(QStringLiteral("lstcnaes"));
    m_secundarios->setFocusPolicy(Qt::NoFocus);

    auto *corpo = new QVBoxLayout(this);
    auto *topo = new QGridLayout;
    topo->addWidget(m_imagem, 0, 0, 2, 1);
    topo->addWidget(new QLabel(QStringLiteral("Digite o Captcha")), 0, 1);
    topo->addWidget(m_edtcaptcha, 0, 2);
    topo->addWidget(new QLabel(QStringLiteral("Digite o CNPJ:")), 1, 1);
    topo->addWidget(m_edtcnpj, 1, 2);
    corpo->addLayout(topo);
    auto *grade = new QGridLayout;
    int n = 0;
    for (const Resultado &r : resultados) {
        auto *e = new QLineEdit;
        e->setObjectName(QString::fromLatin1(r.nome));
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::NoFocus);
        // Two fields per row: entry n goes to row n/2, with its label in column 0 or 2 and its
        // field in column 1 or 3. For example, n=5 ("Endereço:") lands in row 2, label in column 2
        // and field in column 3.
        grade->addWidget(new QLabel(QString::fromUtf8(r.rotulo)), n / 2, (n % 2) * 2);
        grade->addWidget(e, n / 2, (n % 2) * 2 + 1);
        m_resultados << e;
        ++n;
    }
    corpo->addLayout(grade);
    corpo->addWidget(new QLabel(QStringLiteral("CNAE Secundário(s)")));
    corpo->addWidget(m_secundarios);
    auto *botoes = new QHBoxLayout;
    const std::pair<const char *, void (frmconsultacnpjcaptcha::*)()> acoes[] = {
        {"Consultar", &frmconsultacnpjcaptcha::consultar},
        {"Nova CAPTCHA", &frmconsultacnpjcaptcha::novoDesafio},
        {"Confirmar", &frmconsultacnpjcaptcha::confirmar},
        {"ESC - Cancelar", &frmconsultacnpjcaptcha::reject}};
    // Each pair holds a caption and a member-function pointer; connect takes the pointer as the
    // slot, so each button calls its method on this dialog.
    for (const auto &[texto, acao] : acoes) {
        auto *b = novoBotao(QString::fromUtf8(texto));
        connect(b, &QPushButton::clicked, this, acao);
        botoes->addWidget(b);
    }
    corpo->addLayout(botoes);
    m_edtcnpj->installEventFilter(this);
    m_edtcaptcha->installEventFilter(this);
}

QLineEdit *frmconsultacnpjcaptcha::campo(const QString &nome) const
{
    for (QLineEdit *e : m_resultados)
        if (e->objectName() == nome)
            return e;
    return nullptr;
}

void frmconsultacnpjcaptcha::showEvent(QShowEvent *evento)
{
    QDialog::showEvent(evento);
    // A fresh challenge is requested each time the dialog is shown, after the base class has
    // handled the event.
    novoDesafio();
}

void frmconsultacnpjcaptcha::novoDesafio()
{
    QString erro;
    std::optional<ConsultaCnpjReceita::Desafio> d;
    m_interacao.aguarda(QStringLiteral("Obtendo a imagem de verificação..."), [&] { d = m_receita.desafio(&erro); });
    // The previous answer is cleared whether or not a new challenge arrives, since it belonged to
    // the old image.
    m_edtcaptcha->clear();
    if (d) {
        m_desafio = d->id;
        QPixmap imagem;
        imagem.loadFromData(d->png, "PNG");
        m_imagem->setPixmap(imagem);
    } else {
        // On failure the id is emptied and the image removed, and the alert carries the adapter's
        // reason.
        m_desafio.clear();
        m_imagem->clear();
        m_interacao.alerta(QStringLiteral("Não foi possível obter a imagem de verificação"), 0, erro);
    }
    m_edtcnpj->selectAll();
    m_edtcnpj->setFocus();
}

void frmconsultacnpjcaptcha::limpa()
{
    for (QLineEdit *e : std::as_const(m_resultados))
        e->clear();
    m_secundarios->clear();
    // Clearing m_dados makes cadastro return an empty record.
    m_dados.reset();
}

void frmconsultacnpjcaptcha::consultar()
{
    const QString cnpj = so_digitos(m_edtcnpj->text());
    // Exactly 14 digits are required: a partly filled mask yields fewer digits and is refused
    // before the check-digit test.
    if (cnpj.size() != 14 || !documento_valido(cnpj)) {
        m_interacao.bipe();
        m_interacao.alerta(QStringLiteral("O CNPJ digitado é inválido !"));
        m_edtcnpj->setFocus();
        return;
    }
    if (m_edtcaptcha->text().trimmed().isEmpty()) {
        m_interacao.bipe();
        m_interacao.alerta(QStringLiteral("Digite os caracteres da imagem !"));
        m_edtcaptcha->setFocus();
        return;
    }
    QString erro;
    std::optional<DadosReceita> d;
    // The challenge id and the trimmed answer go with the CNPJ; the answer is read from the field
    // inside the lambda.
    m_interacao.aguarda(QStringLiteral("Consultando CNPJ..."),
                        [&] { d = m_receita.consulta(m_desafio, cnpj, m_edtcaptcha->text().trimmed(), &erro); });
    // A failed query changes nothing on screen.
    if (!d) {
        m_interacao.bipe();
        m_interacao.alerta(QStringLiteral("Não foi possível consultar o CNPJ"), 0, erro);
        return;
    }
    // The result is kept so cadastro can build the record later; the opening date is shown in
    // formatoData.
    m_dados = d;
    const QString valores[] = {d->tipo,   d->razao,  d->porte, d->abertura.toString(formatoData), d->fantasia, d->endereco,
                               d->numero, d->complemento, d->bairro, d->cidade, d->uf, d->cep, d->situacao,
                               d->cnaePrincipal, d->email, d->telefone};
    for (qsizetype i = 0; i < m_resultados.size(); ++i)
        m_resultados.at(i)->setText(valores[i]);
    m_secundarios->clear();
    // The secondary activities replace any earlier list instead of being appended to it.
    m_secundarios->addItems(d->cnaesSecundarios);
}

void frmconsultacnpjcaptcha::confirmar()
{
    // Depends on "edtrazao" being in resultados. An empty company name means no query has
    // succeeded.
    if (campo(QStringLiteral("edtrazao"))->text().trimmed().isEmpty()) {
        m_interacao.bipe();
        m_interacao.alerta(QStringLiteral("Não foi realizada nenhuma consulta !"));
        return;
    }
    m_confirmado = true;
    accept();
}

void frmconsultacnpjcaptcha::reject()
{
    // Unlike the SEFAZ dialog, this keeps the typed CNPJ and challenge answer; only the results
    // and the kept data are cleared.
    limpa();
    QDialog::reject();
}

TCadastro_cliente frmconsultacnpjcaptcha::cadastro() const
{
    // Returns an empty record unless the dialog was confirmed and a query result is kept.
    if (!m_confirmado || !m_dados)
        return {};
    return cadastro_da_receita(m_edtcnpj->text(), *m_dados);
}

bool frmconsultacnpjcaptcha::eventFilter(QObject *objeto, QEvent *evento)
{
    if (evento->type() == QEvent::KeyPress && (objeto == m_edtcnpj || objeto == m_edtcaptcha)) {
        switch (static_cast<QKeyEvent *>(evento)->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Enter moves from the CNPJ to the challenge answer and queries from there; Esc
            // cancels from either field.
            if (objeto == m_edtcnpj)
                m_edtcaptcha->setFocus();
            else
                consultar();
            return true;
        case Qt::Key_Escape:
            reject();
            return true;
        default:
            break;
        }
    }
    return QDialog::eventFilter(objeto, evento);
}

TCadastro_cliente ConsultaReceita(Terminal &terminal, const QString &cnpj, QWidget *pai)
{
    // A blank Receita_URL_Consulta setting means no adapter is built, and an empty record is
    // returned after the alert.
    const QString base = terminal.path().texto(QStringLiteral("Receita_URL_Consulta")).trimmed();
    if (base.isEmpty()) {
        terminal.interacao().alerta(QStringLiteral("A consulta de CNPJ na Receita não está configurada !"), 0,
                                    QStringLiteral("Informe o endereço do serviço em Receita_URL_Consulta."));
        return {};
    }
    // receita is declared before janela, so it outlives the window, which holds only a reference
    // to the adapter.
    const auto receita = consulta_receita_http(QUrl(base));
    frmconsultacnpjcaptcha janela(terminal.interacao(), *receita, cnpj, pai);
    janela.exec();
    return janela.cadastro();
}

} // namespace orvex
