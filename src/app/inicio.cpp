/*
 * Carries out the terminal's start-up decisions through the Terminal's services. First come the
 * file-server checks. The first entry then reloads the settings, copies them into EstadoTerminal,
 * asks the password under permission 211, sets the session's attendant, restores the sale in
 * progress and checks the shift before the plugged-in steps run. Later activations reuse
 * restaura_venda and acerta_contadores. Two free queries answer whether contingency NFC-e are
 * pending and which sale this terminal stored last.
 */
#include "inicio.h"

#include "data/catalogo.h"
#include "data/contadores.h"
#include "data/dm.h"
#include "data/funcoes.h"
#include "data/interacao.h"
#include "data/log.h"
#include "data/permissoes.h"
#include "data/relogio.h"
#include "data/sessao.h"
#include "net/servicos.h"
#include "print/terminal.h"

namespace orvex {

InicioTerminal::InicioTerminal(Terminal &terminal, const Turnos &turnos)
    : m_terminal(terminal)
    , m_turnos(turnos)
{
}

QString InicioTerminal::lista_servicos() const
{
    const ConfigTerminal &path = m_terminal.path();
    // The list setting is read first; the second setting is the host used when the list cannot be
    // read.
    return busca_host_qesto_ws(path.texto(QStringLiteral("WS_Lista_Servicos")), path.texto(QStringLiteral("WS_Host_Reserva")));
}

bool InicioTerminal::verificacoes_servidor()
{
    // The data folder is looked for only once the server answers.
    if (!m_terminal.dm().servidor_ativo()) {
        m_terminal.interacao().bipe();
        m_terminal.interacao().alerta(QStringLiteral("O servidor de arquivos não está ativo !"));
        return false;
    }
    if (!m_terminal.dm().pasta_existe(m_terminal.dm().pasta_dados())) {
        m_terminal.interacao().bipe();
        m_terminal.interacao().alerta(QStringLiteral("A pasta de dados não existe no servidor !"));
        return false;
    }
    return true;
}

bool InicioTerminal::primeira_entrada(EstadoTerminal &estado, Turno &turno, VendaEmCurso &venda, QString *erro)
{
    const Banco &banco = m_terminal.dm().banco();
    // The shift is reset first, so a refusal below leaves no earlier shift in the caller's
    // variable.
    turno = Turno{};
    // The consumer and the settings as they stand at login.
    m_terminal.releConfiguracoes();
    const ConfigTerminal &path = m_terminal.path();
    // These copies are taken right after the reload, so they reflect the settings at login.
    estado.terminal_mostrar_custo = path.booleano(QStringLiteral("OX_mostrar_custo_no_OX"));
    estado.terminal_atualizar_preco_inventario = path.booleano(QStringLiteral("OX_Atualizar_Preco_Produtos_em_inventario"));
    estado.terminal_Operar_com_pre_venda = path.booleano(QStringLiteral("OX_prevenda"));
    estado.formaoperacao = path.inteiro(QStringLiteral("OX_formaoperacao"));

    // The password is asked by default. Only a VENDA row whose senha is non-null and false turns
    // it off, so a missing row, a failed query or a NULL keep it on.
    m_terminal.sessao().pedirsenha = true;
    if (auto q = m_terminal.dm().local().consulta(QStringLiteral("SELECT senha FROM configs WHERE programa = ?"), {QStringLiteral("VENDA")});
        q && q->next() && !q->value(0).isNull() && !booleano(q->value(0)))
        m_terminal.sessao().pedirsenha = false;

    if (!m_terminal.permissoes().pede_senha(211)) {
        m_terminal.interacao().bipe();
        m_terminal.interacao().alerta(QStringLiteral("Usuário não autorizado a realizar a operação !"));
        m_terminal.log().grava_log(QStringLiteral("USUÁRIO NÃO AUTORIZADO A OPERAR - SENHA INCORRETA OU INEXISTENTE"));
        return false;
    }

    // The logged-in user becomes both the one who does things and the attendant. The attendant's
    // name prefers the staff table's name and keeps the login name when none is found.
    m_terminal.sessao().quemfez = m_terminal.sessao().quem;
    m_terminal.sessao().nomequemfez = m_terminal.sessao().nomequem;
    m_terminal.sessao().atendente = m_terminal.sessao().quem;
    m_terminal.sessao().nomeAtendente = m_terminal.sessao().nomequem;
    if (const auto nome = nome_funcionario(banco, m_terminal.sessao().quem))
        m_terminal.sessao().nomeAtendente = *nome;
    estado.tipovenda = 0;

    // The attendant is also the seller, unless the sale in progress names one.
    restaura_venda(venda);
    m_terminal.log().grava_log(QStringLiteral("ENTRADA NO OX."));

    // Any result but Liberado ends the start-up; erro, when given, is passed along for the
    // message.
    if (verifica_turno(m_turnos, turno, m_terminal.sessao().atendente, m_terminal.interacao(), m_terminal.log(), erro) != VerificacaoTurno::Liberado)
        return false;

    if (path.booleano(QStringLiteral("NFCE_Processar_Pendecias_Automaticamente")))
        m_passos->processaPendenciasNfce();
    m_passos->processaPendenciasTef();
    m_passos->ligaPinPad();
    m_passos->loginPayer();
    m_terminal.dm().relePath();
    return true;
}

void InicioTerminal::restaura_venda(VendaEmCurso &venda) const
{
    const Sessao &sessao = m_terminal.sessao();
    venda.restaura(Usuario{sessao.atendente, sessao.nomeAtendente});
}

void InicioTerminal::acerta_contadores() const
{
    acerta_sequenciais(m_terminal.dm().banco());
    // Same fallback as above: without plugged-in steps the label fields step does nothing.
    m_passos->garanteCamposEtiqueta();
}

bool ha_contingencia_pendente(const Banco &banco, const Relogio &relogio)
{
    // Only contingency issues still unsent, not cancelled and not voided count; IS NOT TRUE also
    // counts NULL flags as false. Example: on the 10th, issues from the 6th on are counted. LIMIT
    // 1 because only existence matters.
    auto q = banco.consulta(QStringLiteral("SELECT 1 FROM nfce WHERE NFCE_Emitida_em_Contingencia = ? "
                                           "AND NFCe_Transmitida IS NOT TRUE AND nfce_cancelada IS NOT TRUE "
                                           "AND NFCE_Numero_Inutilizado IS NOT TRUE AND nfce_data_emissao >= ? LIMIT 1"),
                            {true, relogio.hoje().addDays(-4)});
    return q && q->next();
}

qlonglong ultima_venda(const Banco &banco, const QString &terminal)
{
    // Down the key from the newest sale: the shop's sales interleave the
    // terminals', so this stops early however many there are.
    auto q = banco.consulta(QStringLiteral("SELECT numero FROM cupom WHERE terminal = ? ORDER BY numero DESC LIMIT 1"),
                            {terminal});
    // A failed query or no rows give 0.
    return q && q->next() ? q->value(0).toLongLong() : 0;
}

} // namespace orvex
