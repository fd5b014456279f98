#include "inicio.h"

#include "data/contadores.h"
#include "data/dm.h"
#include "data/funcoes.h"
#include "data/interacao.h"
#include "data/log.h"
#include "data/permissoes.h"
#include "data/relogio.h"
#include "data/sessao.h"
#include "net/servicos.h"

namespace orvex {

InicioTerminal::InicioTerminal(Dm &dm, Interacao &interacao, Sessao &sessao, const LogDiario &log,
                               Permissoes &permissoes, const Turnos &turnos)
    : m_dm(dm)
    , m_interacao(interacao)
    , m_sessao(sessao)
    , m_log(log)
    , m_permissoes(permissoes)
    , m_turnos(turnos)
{
}

QString InicioTerminal::lista_servicos() const
{
    const ConfigTerminal &path = m_dm.path();
    return busca_host_qesto_ws(path.texto(QStringLiteral("WS_Lista_Servicos")), path.texto(QStringLiteral("WS_Host_Reserva")));
}

bool InicioTerminal::verificacoes_servidor()
{
    if (!m_dm.servidor_ativo()) {
        m_interacao.bipe();
        m_interacao.alerta(QStringLiteral("O servidor de arquivos não está ativo !"));
        return false;
    }
    if (!m_dm.pasta_existe(m_dm.pasta_dados())) {
        m_interacao.bipe();
        m_interacao.alerta(QStringLiteral("A pasta de dados não existe no servidor !"));
        return false;
    }
    return true;
}

bool InicioTerminal::primeira_entrada(EstadoTerminal &estado, Turno &turno, CabecalhoVenda &cabecalho, QString *erro)
{
    const Banco &banco = m_dm.banco();
    if (auto q = banco.consulta(QStringLiteral("SELECT codigo, nome FROM cliente ORDER BY codigo LIMIT 1")); q && q->next()) {
        estado.terminal_consumidor = q->value(0).toInt();
        estado.terminal_nome_consumidor = q->value(1).toString();
    }

    turno = Turno{};
    m_dm.relePath();
    const ConfigTerminal &path = m_dm.path();
    estado.terminal_mostrar_custo = path.booleano(QStringLiteral("OX_mostrar_custo_no_OX"));
    estado.terminal_atualizar_preco_inventario = path.booleano(QStringLiteral("OX_Atualizar_Preco_Produtos_em_inventario"));
    estado.terminal_Operar_com_pre_venda = path.booleano(QStringLiteral("OX_prevenda"));
    estado.formaoperacao = path.inteiro(QStringLiteral("OX_formaoperacao"));

    m_sessao.pedirsenha = true;
    if (auto q = m_dm.local().consulta(QStringLiteral("SELECT senha FROM configs WHERE programa = ?"), {QStringLiteral("VENDA")});
        q && q->next() && !q->value(0).isNull() && !booleano(q->value(0)))
        m_sessao.pedirsenha = false;

    if (!m_permissoes.pede_senha(211)) {
        m_interacao.bipe();
        m_interacao.alerta(QStringLiteral("Usuário não autorizado a realizar a operação !"));
        m_log.grava_log(QStringLiteral("USUÁRIO NÃO AUTORIZADO A OPERAR - SENHA INCORRETA OU INEXISTENTE"));
        return false;
    }

    m_sessao.quemfez = m_sessao.quem;
    m_sessao.nomequemfez = m_sessao.nomequem;
    m_sessao.atendente = m_sessao.quem;
    m_sessao.nomeAtendente = m_sessao.nomequem;
    if (auto q = banco.consulta(QStringLiteral("SELECT nome FROM funcion WHERE codigo = ?"), {m_sessao.quem}); q && q->next())
        m_sessao.nomeAtendente = q->value(0).toString();
    estado.tipovenda = 0;

    // The attendant is also the seller, unless the sale in progress names one.
    cabecalho.atendente = m_sessao.atendente;
    cabecalho.nomeAtendente = m_sessao.nomeAtendente;
    if (cabecalho.vendedor == 0) {
        cabecalho.vendedor = m_sessao.atendente;
        cabecalho.nomeVendedor = m_sessao.nomeAtendente;
    }
    m_log.grava_log(QStringLiteral("ENTRADA NO OX."));

    if (verifica_turno(m_turnos, turno, m_sessao.atendente, m_interacao, m_log, erro) != VerificacaoTurno::Liberado)
        return false;

    if (path.booleano(QStringLiteral("NFCE_Processar_Pendecias_Automaticamente")))
        m_passos->processaPendenciasNfce();
    m_dm.relePath();
    return true;
}

CabecalhoVenda InicioTerminal::restaura_venda(const CabecalhoVenda &atual) const
{
    CabecalhoVenda c = VendaEmCurso(m_dm.local(), m_dm.banco()).restaura();
    // The operator of this run stays the attendant; an empty header keeps what is on screen.
    if (c.atendente == 0 && c.vendedor == 0 && c.cliente == 0)
        return atual;
    c.atendente = atual.atendente;
    c.nomeAtendente = atual.nomeAtendente;
    if (c.vendedor == 0) {
        c.vendedor = atual.vendedor;
        c.nomeVendedor = atual.nomeVendedor;
    }
    return c;
}

void InicioTerminal::acerta_contadores() const
{
    acerta_sequenciais(m_dm.banco());
    m_passos->garanteCamposEtiqueta();
}

bool ha_contingencia_pendente(const Banco &banco, const Relogio &relogio)
{
    auto q = banco.consulta(QStringLiteral("SELECT 1 FROM nfce WHERE NFCE_Emitida_em_Contingencia = ? "
                                           "AND NFCe_Transmitida IS NOT TRUE AND nfce_cancelada IS NOT TRUE "
                                           "AND NFCE_Numero_Inutilizado IS NOT TRUE AND nfce_data_emissao >= ? LIMIT 1"),
                            {true, relogio.hoje().addDays(-4)});
    return q && q->next();
}

} // namespace orvex
