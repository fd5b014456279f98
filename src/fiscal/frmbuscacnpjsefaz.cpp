/*
 * Builds the SEFAZ registry dialog and the terminal-bound query it runs. The constructor lays out
 * the CNPJ and UF inputs and one read-only field per entry of the resultados table, in table
 * order. consultar validates the inputs, runs the injected Consulta behind a waiting screen and
 * fills those fields from the record cadastro_da_sefaz builds. confirmar accepts only once a name
 * is shown, and cadastro then returns that record with the typed CNPJ and UF, or an empty record
 * if the dialog was not confirmed.
 */
#include "frmbuscacnpjsefaz.h"

#include "autorizador_nfce.h"

#include "data/funcoes.h"
#include "data/interacao.h"
#include "print/terminal.h"
#include "ui/componentes.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace orvex {

namespace {

// The result fields: caption, object name, size.
struct Resultado {
    const char *rotulo, *nome;
    int tamanho;
};
// The order here must match the valores array in consultar, which fills m_resultados by index;
// both hold nine items.
const Resultado resultados[] = {
    {"Nome", "edtnome", 80},           {"Nome fantasia / Apelido", "edtfantasia", 40},
    {"CEP", "edtcep", 9},              {"Endereço", "edtendereco", 50},
    {"Número", "edtnumero", 8},        {"Complemento", "edtcomplemento", 10},
    {"Bairro", "edtbairro", 30},       {"Cidade", "edtcidade", 30},
    {"RG/Insc.Estadual", "edtie", 20},
};

} // namespace

frmbuscacnpjsefaz::frmbuscacnpjsefaz(Interacao &interacao, Consulta consulta, const QString &cnpj, const QString &uf,
                                     QWidget *pai)
    : QDialog(pai)
    , m_interacao(interacao)
    , m_consulta(std::move(consulta))
    , m_edtcnpj(new QLineEdit(so_digitos(cnpj)))
    , m_edtuf(new QLineEdit(uf.trimmed().toUpper()))
{
    setObjectName(QStringLiteral("frmbuscacnpjsefaz"));
    setWindowTitle(QStringLiteral("Consulta CNPJ na SEFAZ"));
    m_edtcnpj->setObjectName(QStringLiteral("edtcnpj"));
    m_edtcnpj->setMaxLength(20);
    m_edtcnpj->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,20}")), m_edtcnpj));
    m_edtuf->setObjectName(QStringLiteral("edtuf"));
    m_edtuf->setMaxLength(2);
    maiusculas(m_edtuf);

    auto *corpo = new QVBoxLayout(this);
    corpo->addWidget(novoTitulo(QStringLiteral("Consultar CNPJ na SEFAZ")));
    auto *grade = new QGridLayout;
    grade->addWidget(new QLabel(QStringLiteral("CNPJ")), 0, 0);
    grade->addWidget(m_edtcnpj, 0, 1);
    grade->addWidget(new QLabel(QStringLiteral("UF")), 0, 2);
    grade->addWidget(m_edtuf, 0, 3);
    int linha = 1;
    for (const Resultado &r : resultados) {
        auto *e = new QLineEdit;
        e->setObjectName(QString::fromLatin1(r.nome));
        e->setMaxLength(r.tamanho);
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::NoFocus);
        grade->addWidget(new QLabel(QString::fromUtf8(r.rotulo)), linha, 0);
        // Each result field spans columns 1 to 3, under both inputs; linha starts at 1 because row
        // 0 holds the CNPJ and UF inputs.
        grade->addWidget(e, linha++, 1, 1, 3);
        m_resultados << e;
    }
    corpo->addLayout(grade);
    auto *botoes = new QHBoxLayout;
    auto *consultar = novoBotao(QStringLiteral("Consultar"), "btconsultar");
    connect(consultar, &QPushButton::clicked, this, &frmbuscacnpjsefaz::consultar);
    auto *confirmar = novoBotao(QStringLiteral("Confirmar"), "btconfirmar");
    connect(confirmar, &QPushButton::clicked, this, &frmbuscacnpjsefaz::confirmar);
    auto *cancelar = novoBotao(QStringLiteral("ESC - Cancelar"), "btcancelar");
    connect(cancelar, &QPushButton::clicked, this, &frmbuscacnpjsefaz::reject);
    botoes->addWidget(consultar);
    botoes->addWidget(confirmar);
    botoes->addWidget(cancelar);
    corpo->addLayout(botoes);
    m_edtcnpj->installEventFilter(this);
    m_edtuf->installEventFilter(this);
    m_edtcnpj->setFocus();
}

QLineEdit *frmbuscacnpjsefaz::campo(const QString &nome) const
{
    // Linear search by object name over the result fields only: the CNPJ and UF inputs are not
    // found, and an unknown name gives nullptr.
    for (QLineEdit *e : m_resultados)
        if (e->objectName() == nome)
            return e;
    return nullptr;
}

void frmbuscacnpjsefaz::limpa()
{
    for (QLineEdit *e : std::as_const(m_resultados))
        e->clear();
    // The kept record is reset as well, so cadastro cannot hand back data whose fields were
    // cleared.
    m_cadastro = {};
}

void frmbuscacnpjsefaz::consultar()
{
    const QString cnpj = m_edtcnpj->text().trimmed();
    const QString uf = m_edtuf->text().trimmed();
    // The empty checks come first so the alert can tell the cases apart: with both fields filled,
    // a failing documento_valido shows "invalid CNPJ", otherwise "missing data".
    if (cnpj.isEmpty() || uf.isEmpty() || !documento_valido(cnpj)) {
        m_interacao.bipe();
        m_interacao.alerta(!cnpj.isEmpty() && !uf.isEmpty() ? QStringLiteral("O CNPJ digitado é inválido !")
                                                            : QStringLiteral("Falta dados para efetuar a consulta !"));
        m_edtcnpj->selectAll();
        m_edtcnpj->setFocus();
        return;
    }
    QString erro;
    std::optional<RetornoCadastro> retorno;
    // m_consulta runs inside aguarda, with retorno and erro captured by reference.
    m_interacao.aguarda(QStringLiteral("Consultando CNPJ na SEFAZ..."), [&] { retorno = m_consulta(uf, cnpj, &erro); });
    if (!retorno) {
        m_interacao.bipe();
        m_interacao.alertaLista(QStringLiteral("Não foi possível consultar o CNPJ na SEFAZ"),
                                QStringLiteral("Observe a mensagem abaixo !"), {erro}, false, 0);
        // A failed query clears the fields and the kept record, unlike an empty answer below,
        // which leaves an earlier result in place.
        limpa();
        return;
    }
    // Nothing registered: the fields stay as they were.
    if (retorno->cadastros.isEmpty())
        return;
    m_cadastro = cadastro_da_sefaz(*retorno);
    const TCadastro_cliente &c = m_cadastro;
    const QString valores[] = {c.nome, c.fantasia, c.cep, c.endereco, c.numero, c.complemento, c.bairro, c.cidade, c.ie};
    // valores has exactly as many entries as m_resultados, so i stays in range; a field added to
    // one list but not the other breaks this loop.
    for (qsizetype i = 0; i < m_resultados.size(); ++i)
        m_resultados.at(i)->setText(valores[i]);
}

void frmbuscacnpjsefaz::confirmar()
{
    // Depends on "edtnome" being in resultados, since campo would otherwise return nullptr. An
    // empty name means no query has filled the fields.
    if (campo(QStringLiteral("edtnome"))->text().trimmed().isEmpty()) {
        m_interacao.bipe();
        m_interacao.alerta(QStringLiteral("Não foi realizada nenhuma consulta !"));
        m_edtcnpj->setFocus();
        return;
    }
    // cadastro checks this flag, not the dialog's result code.
    m_confirmado = true;
    accept();
}

void frmbuscacnpjsefaz::reject()
{
    // Esc and Cancel wipe the results and the UF but keep the typed CNPJ. m_confirmado is not set
    // here, so cadastro returns an empty record.
    limpa();
    m_edtuf->clear();
    QDialog::reject();
}

TCadastro_cliente frmbuscacnpjsefaz::cadastro() const
{
    if (!m_confirmado)
        return {};
    TCadastro_cliente c = m_cadastro;
    // CNPJ and UF are read from the inputs at the time of the call, not from the answer, so edits
    // made after the query end up in the record.
    c.cnpj = so_digitos(m_edtcnpj->text());
    c.uf = m_edtuf->text().trimmed();
    return c;
}

bool frmbuscacnpjsefaz::eventFilter(QObject *objeto, QEvent *evento)
{
    if (evento->type() == QEvent::KeyPress && (objeto == m_edtcnpj || objeto == m_edtuf)) {
        switch (static_cast<QKeyEvent *>(evento)->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Enter on the CNPJ moves to the UF, and Enter on the UF queries. Returning true keeps
            // the key from the line edit and from the dialog's own Enter and Esc handling.
            if (objeto == m_edtcnpj)
                m_edtuf->setFocus();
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

frmbuscacnpjsefaz::Consulta consulta_sefaz_do_terminal(Terminal &terminal)
{
    // The lambda holds a reference to terminal, which must outlive the returned Consulta. A new
    // AutorizadorNfce is built and opened on each call, so settings changed between queries are
    // picked up.
    return [&terminal](const QString &uf, const QString &cnpj, QString *erro) -> std::optional<RetornoCadastro> {
        AutorizadorNfce autorizador(terminal.dm(), terminal.dm().pastaTrabalho(), terminal.arquivos(), terminal.relogio());
        if (!autorizador.abre(erro))
            return std::nullopt;
        return consulta_cadastro_sefaz(autorizador, uf, cnpj, erro);
    };
}

TCadastro_cliente ConsultaSefaz(Terminal &terminal, const QString &cnpj, const QString &uf, QWidget *pai)
{
    // exec blocks until the window closes, and cadastro is read before janela is destroyed; it is
    // empty unless Confirmar was used.
    frmbuscacnpjsefaz janela(terminal.interacao(), consulta_sefaz_do_terminal(terminal), cnpj, uf, pai);
    janela.exec();
    return janela.cadastro();
}

} // namespace orvex
