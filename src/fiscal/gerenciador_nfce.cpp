/*
 * Manages the NFC-e documents kept in the shop's `nfce` tables. Free functions list rows with a
 * derived status column and totals, read items and history, lay out a cancellation event for the
 * printer and build email requests. `GerenciadorNfce` runs the per-row actions. Each action that
 * talks to the authoriser goes through `comAutorizador`, which opens a fresh `AutorizadorNfce` and
 * runs the operation under a wait message. Rows are read again by their `numero` through `linha`
 * after such calls, so later messages follow the flags those calls stored. Its callbacks in
 * `ExtrasGerenciadorNfce` are tested before they are called.
 */
#include "gerenciador_nfce.h"

#include "autorizador_nfce.h"
#include "config_fiscal.h"
#include "danfce.h"
#include "imprime_danfce.h"
#include "registro_nfce.h"

#include "data/banco.h"
#include "data/funcoes.h"
#include "data/interacao.h"
#include "data/relogio.h"
#include "net/arquivos.h"
#include "print/terminal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlField>
#include <QXmlStreamReader>

#include <algorithm>

namespace orvex {

namespace {

// The text of the first element of that local name.
QString elemento(const QByteArray &xml, const QString &nome)
{
    // Reads forward and stops at the first start element whose local name matches, so a namespace
    // prefix is ignored. The text of any child elements is joined in. No match, or malformed XML,
    // which stops the reader, gives an empty string.
    QXmlStreamReader r(xml);
    while (!r.atEnd())
        if (r.readNext() == QXmlStreamReader::StartElement && r.name() == nome)
            return r.readElementText(QXmlStreamReader::IncludeChildElements);
    return {};
}

bool verdadeiro(const QSqlRecord &r, const QString &coluna)
{
    // Row flags go through `booleano` rather than `toBool`, so every flag test in this file reads
    // the stored value the same way.
    return booleano(r.value(coluna));
}

// The shared heading of every list alert shown below.
const QString observe = QStringLiteral("Observe a mensagem abaixo !");

} // namespace

// The checks go in priority order: cancelled beats voided, which beats transmitted. The
// contingency flag only picks the wording. A row both cancelled and transmitted reads "Cancelada".
// A row transmitted in contingency reads "Emitida em contingência".
QString desc_status_transmissao(const QSqlRecord &nfce)
{
    if (verdadeiro(nfce, QStringLiteral("nfce_cancelada")))
        return QStringLiteral("Cancelada");
    if (verdadeiro(nfce, QStringLiteral("NFCE_Numero_Inutilizado")))
        return QStringLiteral("Número inutilizado");
    const bool contingencia = verdadeiro(nfce, QStringLiteral("NFCE_Emitida_em_Contingencia"));
    if (verdadeiro(nfce, QStringLiteral("NFCe_Transmitida")))
        return contingencia ? QStringLiteral("Emitida em contingência") : QStringLiteral("Transmitida");
    return contingencia ? QStringLiteral("Contingência p/Transmitir") : QStringLiteral("Não enviada");
}

// The filter gives its SQL condition and the values bound to it. The ordering is always one of
// three fixed strings. Each ends in `numero`, so rows with equal keys keep a fixed order. A failed
// row or sum query gives `nullopt`, with the reason in `erro`.
std::optional<ListaNfce> lista_nfce(const Banco &loja, const FiltroNfce &filtro, OrdemNfce ordem, QString *erro)
{
    const auto [condicao, valores] = filtro.condicao();
    QString ordenacao;
    switch (ordem) {
    case OrdemNfce::Natural:
        ordenacao = QStringLiteral("numero");
        break;
    case OrdemNfce::Numero:
        ordenacao = QStringLiteral("nfce_numero, numero");
        break;
    case OrdemNfce::Emissao:
        ordenacao = QStringLiteral("nfce_data_emissao, nfce_hora_emissao, numero");
        break;
    }
    auto linhas = loja.registros(QStringLiteral("SELECT * FROM nfce WHERE %1 ORDER BY %2").arg(condicao, ordenacao), valores, erro);
    if (!linhas)
        return std::nullopt;
    ListaNfce lista;
    // `r` is a copy, so the appended status field goes into the listed record and not into
    // `linhas`.
    for (QSqlRecord r : std::as_const(*linhas)) {
        QSqlField status(QStringLiteral("desc_status_transmissao"), QMetaType(QMetaType::QString));
        status.setValue(desc_status_transmissao(r));
        r.append(status);
        lista.documentos << r;
    }
    auto soma = loja.consulta(QStringLiteral("SELECT SUM(total_vl_prod) FROM nfce WHERE %1").arg(condicao), valores, erro);
    if (!soma)
        return std::nullopt;
    lista.totalProdutos = soma->next() ? arredonda_abnt(soma->value(0).toDouble(), 2) : 0;
    lista.formas = totais_por_forma(loja, filtro, erro);
    return lista;
}

// The line totals are computed in SQL. For example, qtde 2 at a net unit price of 4.50 gives
// `valor_liquido_total` 9.00. A failed query gives an empty list, the same as a document with no
// items.
QList<QSqlRecord> itens_nfce(const Banco &loja, int registro)
{
    return loja
        .registros(QStringLiteral("SELECT codigo, ref, descricao, un, barra, ncm, qtde, valor_bruto_unitario, "
                                  "desconto_percentual, desconto_valor, valor_liquido_unitario, "
                                  "qtde * valor_bruto_unitario AS valor_bruto_total, "
                                  "qtde * valor_liquido_unitario AS valor_liquido_total FROM nfce1 WHERE numero = ?"),
                   {registro})
        .value_or(QList<QSqlRecord>{});
}

QList<QSqlRecord> historico_nfce(const Banco &loja, int registro)
{
    // Oldest first, ordered by date and then by time within the day.
    return loja
        .registros(QStringLiteral("SELECT data, hora, cStat, cMotivo, obs, protocolo FROM nfce4 WHERE numero = ? "
                                  "ORDER BY data, hora"),
                   {registro})
        .value_or(QList<QSqlRecord>{});
}

// Lays out a stored cancellation event as plain lines `colunas` wide, framed by '=' rules. Number
// and series come from fixed positions of the 44-digit access key. Positions 22–24 hold the series
// and 25–33 the number. So series "001" prints as 1, and number "000001234" prints as 1234 padded
// to 6 places.
QStringList evento_cancelamento(const QByteArray &procEvento, int colunas)
{
    const QString regua = QString(colunas, u'=');
    const QString chave = elemento(procEvento, QStringLiteral("chNFe"));
    // An unreadable `dhRegEvento` gives an invalid time, and the "Registrado em" line then ends
    // empty.
    const QDateTime quando = QDateTime::fromString(elemento(procEvento, QStringLiteral("dhRegEvento")), Qt::ISODate);
    // The document's authorisation (detEvento) comes first, the event's own (retEvento) after.
    QStringList nProt;
    // Every `nProt` is collected in document order. `value(0)` and `value(1)` give empty text when
    // the event holds fewer than two.
    QXmlStreamReader r(procEvento);
    while (!r.atEnd())
        if (r.readNext() == QXmlStreamReader::StartElement && r.name() == u"nProt")
            nProt << r.readElementText();
    // The key's groups are split over two lines, six on the first and the rest on the second, so
    // the key fits a narrow roll.
    const QStringList grupos = chave_em_grupos(chave).split(u' ', Qt::SkipEmptyParts);
    QStringList linhas{centraliza(QStringLiteral("EVENTO DE CANCELAMENTO DE NFC-e"), colunas), regua,
                       QStringLiteral("NFC-e Nr.: ") + zeros_esquerda(chave.mid(25, 9).toLongLong(), 6) +
                           QStringLiteral("  Serie: ") + QString::number(chave.mid(22, 3).toInt()),
                       QStringLiteral("Chave de acesso:"), grupos.mid(0, 6).join(u' '), grupos.mid(6).join(u' '),
                       QStringLiteral("Protocolo de autorizacao: ") + nProt.value(0),
                       QStringLiteral("Protocolo do cancelamento: ") + nProt.value(1),
                       QStringLiteral("Registrado em: ") +
                           (quando.isValid() ? quando.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")) : QString()),
                       QStringLiteral("Justificativa:")};
    const QString justificativa = elemento(procEvento, QStringLiteral("xJust"));
    // The justification is cut every `colunas` characters, with no care for word breaks. 100
    // characters at 48 columns print as lines of 48, 48 and 4.
    for (int i = 0; i < justificativa.size(); i += colunas)
        linhas << justificativa.mid(i, colunas);
    linhas << regua;
    return linhas;
}

// Builds an email for the document of one row. Its attachments are a PDF DANFCe and a copy of the
// sent XML, both written under the work folder's `temp`. The authorised XML is read back from the
// NFC-e XML folder and parsed with `le_danfce` for the key, number and URL. A row with no stored
// sent file name, or one that fails `nome_de_arquivo_valido`, is refused.
std::optional<PedidoEmail> email_nfce(Terminal &terminal, int registro)
{
    Interacao &ui = terminal.interacao();
    const Banco &loja = terminal.dm().banco();
    auto q = loja.consulta(QStringLiteral("SELECT arquivo_XML_Enviado, destinatario_codigo FROM nfce WHERE numero = ?"), {registro});
    // A failed query or a missing row leaves the name empty and takes the refusal path.
    const QString enviado = q && q->next() ? q->value(0).toString().trimmed() : QString();
    if (enviado.isEmpty() || !nome_de_arquivo_valido(enviado)) {
        ui.alerta(QStringLiteral("NFCe não transmitida, impossível enviar email!"));
        return std::nullopt;
    }
    // `q` is positioned here, since a non-empty name is only read after `next()` succeeded.
    const int cliente = q->value(1).toInt();
    QString erro;
    const auto xml = terminal.arquivos().recebe_texto(pasta_xml_nfce(terminal.dm().pasta_dados()), enviado);
    const auto dados = xml ? le_danfce(xml->toUtf8(), &erro) : std::nullopt;
    if (!dados) {
        // When the file itself could not be read, `erro` is still empty and the file name is shown
        // instead.
        ui.alerta(QStringLiteral("Não foi possível ler o XML da NFCe"), 0, erro.isEmpty() ? enviado : erro);
        return std::nullopt;
    }
    const QDir temp(QDir(terminal.dm().pastaTrabalho()).filePath(QStringLiteral("temp")));
    QDir().mkpath(temp.path());
    const QString pdf = temp.filePath(dados->chave + QStringLiteral("-nfce.pdf"));
    const QString copia = temp.filePath(enviado);
    // The XML copy is written only after the PDF succeeds, so a PDF failure leaves `erro` set by
    // `GravarDANFCePdf`.
    if (!GravarDANFCePdf(terminal, xml->toUtf8(), pdf, &erro) || !grava_atomico(copia, xml->toUtf8())) {
        ui.alerta(QStringLiteral("Não foi possível preparar os anexos do email"), 0, erro);
        return std::nullopt;
    }
    const DadosLoja &d = terminal.configLoja().dados;
    PedidoEmail p;
    p.tipo = PedidoEmail::Tipo::Nfce;
    // The subject the NFC-e send gives its message.
    p.assunto = QStringLiteral("NFCe - XML - ") + d.fantasia;
    p.corpo << QStringLiteral("NFC-e Nr.") + zeros_esquerda(dados->nNF.toLongLong(), 6) + QStringLiteral(" Chave ") + dados->chave
            << dados->urlChave << d.razao << d.fantasia << d.telefone;
    p.anexos << pdf << copia;
    // The customer is set only for a positive code, so a sale without a customer gets none.
    if (cliente > 0)
        p.cliente = cliente;
    return p;
}

// The NF-e of a sale is looked up by file name alone: `nfe-<venda>.xml` under the data folder's
// `xml\nfe`. A blank file counts as absent. The subject uses `nNF` as written in the XML, while
// the body pads it to 6 places. The customer comes from the sale's `cupom.codigo` when it is
// positive.
std::optional<PedidoEmail> email_nfe(Terminal &terminal, qlonglong venda)
{
    const QString pasta = terminal.dm().pasta_dados() + QStringLiteral("\\xml\\nfe");
    const QString nome = QStringLiteral("nfe-%1.xml").arg(venda);
    const auto xml = terminal.arquivos().recebe_texto(pasta, nome);
    if (!xml || xml->trimmed().isEmpty()) {
        terminal.interacao().alerta(QStringLiteral("Não existe NF-e emitida para esta receita !"), 0,
                                    QStringLiteral("O envio da NF-e por email não está disponível."));
        return std::nullopt;
    }
    const QString copia = QDir(QDir(terminal.dm().pastaTrabalho()).filePath(QStringLiteral("temp"))).filePath(nome);
    QDir().mkpath(QFileInfo(copia).absolutePath());
    if (!grava_atomico(copia, xml->toUtf8())) {
        terminal.interacao().alerta(QStringLiteral("Não foi possível gravar %1").arg(copia));
        return std::nullopt;
    }
    const QByteArray bytes = xml->toUtf8();
    const DadosLoja &d = terminal.configLoja().dados;
    PedidoEmail p;
    p.tipo = PedidoEmail::Tipo::Nfe;
    p.assunto = d.fantasia + QStringLiteral(" - NFe ") + elemento(bytes, QStringLiteral("nNF"));
    p.corpo << QStringLiteral("NF-e Nr.") + zeros_esquerda(elemento(bytes, QStringLiteral("nNF")).toLongLong(), 6) +
                   QStringLiteral(" Chave ") + elemento(bytes, QStringLiteral("chNFe"))
            << d.razao << d.fantasia << d.telefone;
    p.anexos << copia;
    if (auto q = terminal.dm().banco().consulta(QStringLiteral("SELECT codigo FROM cupom WHERE numero = ?"), {venda});
        q && q->next() && q->value(0).toInt() > 0)
        p.cliente = q->value(0).toInt();
    return p;
}

GerenciadorNfce::GerenciadorNfce(Terminal &terminal, ExtrasGerenciadorNfce extras)
    : m_terminal(terminal)
    , m_extras(std::move(extras))
{
}

// Builds a new authoriser on every call from the data module, work folder, file access and clock.
// A services object is passed when that callback exists and null otherwise. If `abre` fails, the
// reason is shown and the operation never runs. A true result only means the authoriser opened.
// Callers read the operation's own outcome from variables its lambda captured by reference, after
// this returns.
bool GerenciadorNfce::comAutorizador(const QString &espera, const std::function<void(const AutorizadorNfce &)> &operacao)
{
    AutorizadorNfce autorizador(m_terminal.dm(), m_terminal.dm().pastaTrabalho(), m_terminal.arquivos(), m_terminal.relogio(),
                                m_extras.servicos ? m_extras.servicos() : nullptr);
    QString erro;
    if (!autorizador.abre(&erro)) {
        m_terminal.interacao().alertaLista(QStringLiteral("Não foi possível configurar a NFCe"), observe, {erro}, false, 0);
        return false;
    }
    m_terminal.interacao().aguarda(espera, [&] { operacao(autorizador); });
    return true;
}

bool GerenciadorNfce::permitido()
{
    // The denial message carries the permission code.
    if (m_terminal.permissoes().autorizado(permissaoGerenciarNfce))
        return true;
    m_terminal.interacao().alerta(QStringLiteral("(%1) Não autorizado !").arg(permissaoGerenciarNfce));
    return false;
}

// The lookup is by `numero`, the row's own key, not by `nfce_numero`, the document number. A
// failed query and a missing row both give `nullopt`.
std::optional<QSqlRecord> GerenciadorNfce::linha(int registro)
{
    auto r = m_terminal.dm().banco().registros(QStringLiteral("SELECT * FROM nfce WHERE numero = ?"), {registro});
    if (!r || r->isEmpty())
        return std::nullopt;
    return r->first();
}

bool GerenciadorNfce::reimprime(int registro)
{
    QString erro;
    const auto xml = CarregarDocumentoNFCe(m_terminal.dm().banco(), m_terminal.arquivos(), m_terminal.dm().pasta_dados(),
                                           registro, &erro);
    if (!xml) {
        m_terminal.interacao().alerta(QStringLiteral("Não foi possível reimprimir o DANFCE"), 0, erro);
        return false;
    }
    return ImprimirDANFCe(m_terminal, m_extras.grafica, *xml);
}

void GerenciadorNfce::consulta(int registro)
{
    Interacao &ui = m_terminal.interacao();
    // Settings are read again before `comAutorizador` builds the authoriser from them.
    m_terminal.releConfiguracoes();
    const auto r = linha(registro);
    // Only a row with a stored access key can be queried.
    if (!r || r->value(QStringLiteral("nfce_chave")).toString().trimmed().isEmpty()) {
        ui.alerta(QStringLiteral("Não existe um XML válido para realizar a consulta !"));
        return;
    }
    std::optional<int> cStat;
    QString erro, xMotivo;
    if (!comAutorizador(QStringLiteral("Consultando NFC-e..."),
                        [&](const AutorizadorNfce &a) { cStat = ConsultarSemProtocolo(a.ambiente(), registro, &erro, &xMotivo); }))
        return;
    if (!cStat) {
        ui.bipe();
        ui.alerta(QStringLiteral("Não foi possível realizar a consulta !!"), 0, erro);
        return;
    }
    // 100 and 150 are the authoriser's codes for an authorised document, the second for one
    // authorised late. In those cases the DANFCe is printed from the document now kept, and the
    // method ends. If that document cannot be loaded, it falls through to the beep and the code
    // message.
    if (*cStat == 100 || *cStat == 150) {
        // Recorded as authorised by the query: its DANFCe, from the document now kept.
        if (const auto xml = CarregarDocumentoNFCe(m_terminal.dm().banco(), m_terminal.arquivos(),
                                                   m_terminal.dm().pasta_dados(), registro, &erro)) {
            ImprimirDANFCe(m_terminal, m_extras.grafica, *xml);
            return;
        }
    }
    ui.bipe();
    // Other codes show the authoriser's text with its code, as in "… Cod.217".
    ui.alerta(QStringLiteral("%1 Cod.%2").arg(xMotivo).arg(*cStat));
}

// Runs in this order: the row must exist, then the permission, then a confirmation, then
// `CancelarNFCe` with the configured reason, then a log entry. An already cancelled row may be
// cancelled again after its own warning. The row is read again afterwards to reach the stored
// event file.
bool GerenciadorNfce::cancela(int registro)
{
    Interacao &ui = m_terminal.interacao();
    const auto r = linha(registro);
    if (!r) {
        ui.alerta(QStringLiteral("Não existe NF para cancelar !!"));
        return false;
    }
    if (!permitido())
        return false;
    const bool jaCancelada = verdadeiro(*r, QStringLiteral("nfce_cancelada"));
    if (!ui.alerta(jaCancelada ? QStringLiteral("Documento fiscal já cancelado. Refazer o cancelamento ?!")
                               : QStringLiteral("O documento fiscal será cancelado ?!"),
                   1))
        return false;
    bool ok = false;
    QString erro;
    if (!comAutorizador(QStringLiteral("Cancelando NFC-e..."), [&](const AutorizadorNfce &a) {
            ok = CancelarNFCe(a.ambiente(), registro, a.fiscal().NFCE_Motivo_Cancelamento, &erro);
        }))
        return false;
    if (!ok) {
        ui.alertaLista(QStringLiteral("Nota fiscal não foi cancelada !!"), observe, {erro}, false, 0);
        return false;
    }
    // The document number comes from the row as read before the cancellation.
    m_terminal.log().grava_log(QStringLiteral("NFCe %1 cancelada").arg(r->value(QStringLiteral("nfce_numero")).toInt()));
    // The event as it was kept, for its protocol and its print.
    const auto depois = linha(registro);
    const QString arquivo = depois ? depois->value(QStringLiteral("arquivo_XML_Cancelamento")).toString() : QString();
    const auto evento = arquivo.isEmpty() ? std::nullopt
                                          : m_terminal.arquivos().recebe_texto(pasta_xml_nfce(m_terminal.dm().pasta_dados()), arquivo);
    QString protocolo;
    if (evento) {
        QXmlStreamReader x(evento->toUtf8());
        // Each match overwrites the last, so the event's own protocol wins, since it comes after
        // the document's authorisation.
        while (!x.atEnd())
            if (x.readNext() == QXmlStreamReader::StartElement && x.name() == u"nProt")
                protocolo = x.readElementText();
    }
    // The question is asked even when no event file was found. In that case the protocol is blank
    // and nothing prints.
    if (ui.alerta(QStringLiteral("NF cancelada. %1 Imprimir evento ?!").arg(protocolo), 1) && evento) {
        // The print is never narrower than 32 columns, whatever width the printer model reports.
        const int colunas = std::max(32, m_terminal.impressao().modelo().largura);
        m_terminal.impressao().imprime_documento(evento_cancelamento(evento->toUtf8(), colunas), true);
    }
    // True once the authoriser accepted the cancellation, whether or not the event was printed.
    return true;
}

void GerenciadorNfce::processaPendencia(int registro)
{
    Interacao &ui = m_terminal.interacao();
    const auto r = linha(registro);
    if (!r)
        return;
    // A transmitted row has nothing pending.
    if (verdadeiro(*r, QStringLiteral("NFCe_Transmitida"))) {
        ui.alerta(QStringLiteral("A NFCe selecionada não está sinalizada com nenhuma pendência !!"));
        return;
    }
    // The flag is taken from the row read before `ProcessarPendencia`, which may change the stored
    // row.
    const bool contingencia = verdadeiro(*r, QStringLiteral("NFCE_Emitida_em_Contingencia"));
    ResumoPendencias resumo;
    if (!comAutorizador(QStringLiteral("Processando NFCe %1").arg(r->value(QStringLiteral("nfce_numero")).toInt()),
                        [&](const AutorizadorNfce &a) {
                            ProcessarPendencia(a.ambiente(), registro, a.fiscal().NFCE_Motivo_Cancelamento, resumo);
                        }))
        return;
    if (contingencia) {
        ui.alerta(resumo.transmitidas ? QStringLiteral("A NFCe foi transmitida !!") : QStringLiteral("A NFCe não foi transmitida !!"),
                  0, resumo.falhas.join(u'\n'));
        return;
    }
    // Only one outcome is shown, in priority order: cancelled, then voided, then transmitted.
    // Failures are shown only when none of these happened.
    if (resumo.canceladas)
        ui.alerta(QStringLiteral("Nota cancelada na base do SEFAZ !!"));
    else if (resumo.inutilizadas)
        ui.alerta(QStringLiteral("O Número foi inutilizado !!"));
    else if (resumo.transmitidas)
        ui.alerta(QStringLiteral("A NFCe foi transmitida !!"));
    else
        ui.alerta(QStringLiteral("Pendência não resolvida !!"), 0, resumo.falhas.join(u'\n'));
}

// Maps each selected row to its document number. A row whose query fails is dropped without
// notice. First the gaps between the lowest and highest selected numbers are voided: 101, 105 and
// 103 give the range 101..105. Then each row is processed in selection order, with `progresso`
// getting its number first. All results collect in one summary. That summary stays empty if the
// authoriser could not be opened.
ResumoPendencias GerenciadorNfce::processaPendencias(const QList<int> &registros, const std::function<void(int)> &progresso)
{
    ResumoPendencias resumo;
    const Banco &loja = m_terminal.dm().banco();
    QList<int> numeros;
    QList<std::pair<int, int>> linhas; // (nNF, row)
    for (int registro : registros)
        if (auto q = loja.consulta(QStringLiteral("SELECT nfce_numero FROM nfce WHERE numero = ?"), {registro}); q && q->next()) {
            numeros << q->value(0).toInt();
            linhas << std::pair{q->value(0).toInt(), registro};
        }
    comAutorizador(QStringLiteral("Processando NFC-es pendentes..."), [&](const AutorizadorNfce &a) {
        if (!numeros.isEmpty())
            InutilizarLacunas(a.ambiente(), *std::min_element(numeros.begin(), numeros.end()),
                              *std::max_element(numeros.begin(), numeros.end()), resumo);
        for (const auto &[nNF, registro] : std::as_const(linhas)) {
            if (progresso)
                progresso(nNF);
            ProcessarPendencia(a.ambiente(), registro, a.fiscal().NFCE_Motivo_Cancelamento, resumo);
        }
    });
    if (!resumo.falhas.isEmpty())
        m_terminal.interacao().alertaLista(QStringLiteral("Não foi possível resolver as NFC-es pendentes"), observe, resumo.falhas,
                                           false, 0);
    return resumo;
}

// With `todas` false, rows that already have a protocol are skipped, so only documents without one
// are queried. Rows that cannot be read are skipped too. Each failed query is listed with its
// document number.
void GerenciadorNfce::consultaLista(const QList<int> &registros, bool todas)
{
    QStringList falhas;
    comAutorizador(QStringLiteral("Consultando NFC-e..."), [&](const AutorizadorNfce &a) {
        for (int registro : registros) {
            const auto r = linha(registro);
            if (!r || (!todas && !r->value(QStringLiteral("NFCE_protocolo")).toString().trimmed().isEmpty()))
                continue;
            QString erro;
            if (!ConsultarSemProtocolo(a.ambiente(), registro, &erro))
                falhas << QStringLiteral("NFC-e %1: %2").arg(r->value(QStringLiteral("nfce_numero")).toInt()).arg(erro);
        }
    });
    if (!falhas.isEmpty())
        m_terminal.interacao().alertaLista(QStringLiteral("Não foi possível realizar a consulta !!"), observe, falhas, false, 0);
}

// Offers `NFCe-<number padded to 6>.xml` in the work folder as the name. Without a `salvarComo`
// callback, the name stays empty and the export is treated as not informed.
bool GerenciadorNfce::exportaXml(int registro)
{
    Interacao &ui = m_terminal.interacao();
    const auto r = linha(registro);
    const QString enviado = r ? r->value(QStringLiteral("arquivo_XML_Enviado")).toString().trimmed() : QString();
    if (enviado.isEmpty()) {
        ui.alerta(QStringLiteral("O arquivo XML não está catalogado !"));
        return false;
    }
    // `r` holds a value here, because a non-empty file name was read from it.
    const QString proposto = QDir(m_terminal.dm().pastaTrabalho())
                                 .filePath(QStringLiteral("NFCe-%1.xml")
                                               .arg(zeros_esquerda(r->value(QStringLiteral("nfce_numero")).toInt(), 6)));
    const QString nome = m_extras.salvarComo ? m_extras.salvarComo(proposto, QStringLiteral("Arquivos XML|*.xml")) : QString();
    if (nome.isEmpty()) {
        ui.alerta(QStringLiteral("O nome do arquivo não foi informado !"));
        return false;
    }
    const auto xml = m_terminal.arquivos().recebe_texto(pasta_xml_nfce(m_terminal.dm().pasta_dados()), enviado);
    if (!xml || !grava_atomico(nome, xml->toUtf8())) {
        ui.alerta(QStringLiteral("Não foi possível gravar %1").arg(nome));
        return false;
    }
    return true;
}

// Without a chosen folder, nothing is done and 0 is returned with no message. Rows with no valid
// stored file name are skipped and not counted as failures. Each file keeps its stored name in the
// chosen folder. The result is the number of files written.
int GerenciadorNfce::exportaArquivos(const QList<int> &registros)
{
    const QString pasta = m_extras.escolhePasta ? m_extras.escolhePasta() : QString();
    if (pasta.isEmpty())
        return 0;
    int gravados = 0;
    QStringList falhas;
    for (int registro : registros) {
        const auto r = linha(registro);
        const QString enviado = r ? r->value(QStringLiteral("arquivo_XML_Enviado")).toString().trimmed() : QString();
        if (enviado.isEmpty() || !nome_de_arquivo_valido(enviado))
            continue;
        const auto xml = m_terminal.arquivos().recebe_texto(pasta_xml_nfce(m_terminal.dm().pasta_dados()), enviado);
        if (xml && grava_atomico(QDir(pasta).filePath(enviado), xml->toUtf8()))
            ++gravados;
        else
            falhas << enviado;
    }
    if (!falhas.isEmpty())
        m_terminal.interacao().alertaLista(QStringLiteral("Não foi possível exportar todos os arquivos"), observe, falhas, false, 0);
    return gravados;
}

// Only a row that was never transmitted, voided or issued in contingency may be deleted, and only
// by a permitted user who confirms. The audit text is written to a file under the data folder's
// `logs` before the delete, so it exists even if the delete fails. The file is named after the row
// and the time.
bool GerenciadorNfce::apaga(int registro)
{
    Interacao &ui = m_terminal.interacao();
    const auto r = linha(registro);
    if (!r)
        return false;
    if (verdadeiro(*r, QStringLiteral("NFCe_Transmitida")) || verdadeiro(*r, QStringLiteral("NFCE_Numero_Inutilizado"))) {
        ui.alerta(QStringLiteral("A NFCe foi transmitida ou inutilizada. Não é possível excluir !"));
        return false;
    }
    // Its DANFCe is already in the customer's hands: it must reach the authoriser.
    if (verdadeiro(*r, QStringLiteral("NFCE_Emitida_em_Contingencia"))) {
        ui.alerta(QStringLiteral("A NFCe foi emitida em contingência e ainda não foi transmitida. Não é possível excluir !"));
        return false;
    }
    if (!permitido() || !ui.alerta(QStringLiteral("A NFCe não transmitida será excluída ?!"), 1))
        return false;
    const int nNF = r->value(QStringLiteral("nfce_numero")).toInt();
    const QDateTime agora = m_terminal.relogio().agora();
    const QString texto = QStringLiteral("NFCe %1 do cliente %2 foi apagada operação efetuada pelo usuario %3 a partir do "
                                         "computador= %4")
                              .arg(nNF)
                              .arg(r->value(QStringLiteral("destinatario_nome")).toString(), m_terminal.sessao().nomequem,
                                   m_terminal.nome());
    m_terminal.arquivos().envia_texto(texto, m_terminal.dm().pasta_dados() + QStringLiteral("\\logs"),
                                      QStringLiteral("nfce-apagar-%1-%2.txt")
                                          .arg(registro)
                                          .arg(agora.toString(QStringLiteral("yyyy-MM-dd-hh-mm-ss"))));
    // The item, history and other child tables go first and the `nfce` header last. All five
    // deletes take effect together or not at all, on `commit`.
    Transacao t(m_terminal.dm().banco());
    for (const QString &tabela : {QStringLiteral("nfce1"), QStringLiteral("nfce2"), QStringLiteral("nfce3"),
                                  QStringLiteral("nfce4"), QStringLiteral("nfce")})
        t.executa(QStringLiteral("DELETE FROM %1 WHERE numero = ?").arg(tabela), {registro});
    if (!t.commit()) {
        ui.alerta(QStringLiteral("Não foi possível excluir a NFCe"), 0, t.erro());
        return false;
    }
    // The same text goes to the log only after a successful commit.
    m_terminal.log().grava_log(texto);
    return true;
}

// Switches `NFCe_Arquivada` for a row still pending outside contingency. The confirmation wording
// follows the current state. An archived row is reactivated, otherwise it is taken out of
// automatic handling.
bool GerenciadorNfce::arquiva(int registro)
{
    Interacao &ui = m_terminal.interacao();
    const auto r = linha(registro);
    if (!r)
        return false;
    if (verdadeiro(*r, QStringLiteral("NFCe_Transmitida")) || verdadeiro(*r, QStringLiteral("NFCE_Numero_Inutilizado"))) {
        ui.alerta(QStringLiteral("O documento foi emitido normalmente !!"));
        return false;
    }
    if (verdadeiro(*r, QStringLiteral("NFCE_Emitida_em_Contingencia"))) {
        ui.alerta(QStringLiteral("A NFCe foi emitida em contingência e ainda não foi transmitida. Não é possível arquivar !"));
        return false;
    }
    const bool arquivada = verdadeiro(*r, QStringLiteral("NFCe_Arquivada"));
    if (!permitido() ||
        !ui.alerta(arquivada ? QStringLiteral("O documento selecionado será reativado para tratamento automático ?!")
                             : QStringLiteral("O documento selecionado será desativado para tratamento automático ?!"),
                   1))
        return false;
    Transacao t(m_terminal.dm().banco());
    // The stored flag is inverted from the value read in this call.
    t.executa(QStringLiteral("UPDATE nfce SET NFCe_Arquivada = ? WHERE numero = ?"), {!arquivada, registro});
    if (!t.commit()) {
        ui.alerta(QStringLiteral("Não foi possível arquivar a NFCe"), 0, t.erro());
        return false;
    }
    m_terminal.log().grava_log(QStringLiteral("NFCe %1 %2")
                                   .arg(r->value(QStringLiteral("nfce_numero")).toInt())
                                   .arg(arquivada ? QStringLiteral("desarquivada") : QStringLiteral("arquivada")));
    return true;
}

// Hands the voiding form a callback that voids one number through the authoriser and reports
// success. Without permission or without an `anular` callback, nothing is shown.
void GerenciadorNfce::inutiliza()
{
    if (!permitido() || !m_extras.anular)
        return;
    m_extras.anular([this](int numero, const QString &justificativa, QString *erro) {
        bool ok = false;
        if (!comAutorizador(QStringLiteral("Inutilizando numeração..."), [&](const AutorizadorNfce &a) {
                ok = InutilizarNumeroManual(a.ambiente(), numero, justificativa, erro);
            })) {
            // `comAutorizador` has already alerted. A message is filled in only when the caller's
            // error text is still empty.
            if (erro && erro->isEmpty())
                *erro = QStringLiteral("Não foi possível configurar a NFCe");
            return false;
        }
        if (ok)
            m_terminal.log().grava_log(QStringLiteral("NFCe número %1 inutilizado").arg(numero));
        return ok;
    });
}

// Builds the accountant's package for the filter and sends it as a generic email. The zip and the
// file of totals by payment form are its attachments. `titulo` reports each stage, and the title
// returns to "Gerenciamento de NFCe " on failure and at the end.
bool GerenciadorNfce::enviaContabilidade(const FiltroNfce &filtro, const std::function<void(const QString &)> &titulo)
{
    Interacao &ui = m_terminal.interacao();
    auto mostra = [&titulo](const QString &t) {
        if (titulo)
            titulo(t);
    };
    QString erro;
    mostra(QStringLiteral("Zipando arquivos..."));
    const auto pacote = pacote_contabilidade(m_terminal.dm().banco(), m_terminal.arquivos(), m_terminal.dm().pasta_dados(),
                                             m_terminal.dm().pastaTrabalho(), filtro, &erro);
    if (!pacote) {
        mostra(QStringLiteral("Gerenciamento de NFCe "));
        ui.alerta(QStringLiteral("Não foi possível gerar o arquivo da contabilidade"), 0, erro);
        return false;
    }
    const DadosLoja &d = m_terminal.configLoja().dados;
    PedidoEmail p;
    p.tipo = PedidoEmail::Tipo::Generico;
    p.assunto = QStringLiteral("Arquivos XML de NFCe - %1 %2").arg(d.cnpj, d.razao);
    p.painel = QStringLiteral("XML DE NFCe p/CONTABILIDADE");
    p.corpo << QStringLiteral("Arquivos XML de NFC-e do período de %1 a %2: %3 documento(s).")
                   .arg(filtro.inicio.toString(formatoData), filtro.fim.toString(formatoData))
                   .arg(pacote->documentos);
    p.anexos << pacote->zip << pacote->formas;
    // The package is logged before sending, so the entry exists even if the email fails.
    m_terminal.log().grava_log(QStringLiteral("Arquivo da contabilidade %1 com %2 NFCe")
                                   .arg(QFileInfo(pacote->zip).fileName())
                                   .arg(pacote->documentos));
    mostra(QStringLiteral("Enviando email..."));
    // Without an `enviaEmail` callback, the result is false.
    const bool enviado = m_extras.enviaEmail && m_extras.enviaEmail(p);
    mostra(QStringLiteral("Gerenciamento de NFCe "));
    return enviado;
}

bool GerenciadorNfce::emailDestinatario(int registro)
{
    const auto pedido = email_nfce(m_terminal, registro);
    // The request is built first, so any alert about a missing or unreadable XML is shown even
    // when no sender is set.
    return pedido && m_extras.enviaEmail && m_extras.enviaEmail(*pedido);
}

} // namespace orvex
