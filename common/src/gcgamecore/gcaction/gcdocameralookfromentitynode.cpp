/*
 * Makes a camera look from a named node of an entity, with the blend time taken from the shared
 * camera action code.
 */
#include "gcgamecore/gcaction/gcdocameralookfromentitynode.h"

#include "gcgamecore/gcgame/gccamera.h"
#include "gcgamecore/gcscript/gcvalue.h"

cCLASS_STARTUP(gcDoCameraLookFromEntityNode);

float gcDoCameraLookFromEntityNode::Execute() {
    gcCamera* camera = BeginCamera();
    if (!camera) return 0.0f;
    gcEntity* entity = m_entity.ResolveAs(true);
    if (!entity) return 0.0f;
    cName node = m_nodeName;
    // An index is appended to the name, so "seat" with 2 gives "seat2". Formatting into the local
    // copy keeps m_nodeName bare for the next run.
    if (m_nodeIndex.Get())
        node.Format("%s%i", m_nodeName.GetString(), gcValue::ToIndex(m_nodeIndex.GetFloat()));
    camera->LookFromEntityNode(BlendTicks(), entity, node.GetString(), m_bNodeFlag);
    return 1.0f;
}

#if !defined(KG_FINAL)
void gcDoCameraLookFromEntityNode::Describe(cTextWriter& text) const {
    m_camera.Describe(text);
    text.Append(".LookFromEntityNode( ");
    m_entity.Describe(text);
    text.Append(", '").Append(m_nodeName.GetString());
    if (m_nodeIndex.Get()) m_nodeIndex.Describe(text);
    text.Append("' )");
}
#endif
