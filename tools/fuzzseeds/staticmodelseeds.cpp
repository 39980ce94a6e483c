// Seeds of the static models' target: a class byte (0 model template, 1 model, 2 heightmap
// template, 3 heightmap, 4 heightmap shape, 5 fluid template, 6 fluid) and the record.
#include <vector>

#include "eengine/emodels/edynamicfluid.h"
#include "eengine/emodels/edynamicfluidtemplate.h"
#include "eengine/emodels/eheightmap.h"
#include "eengine/emodels/eheightmaptemplate.h"
#include "eengine/emodels/estaticmesh.h"
#include "eengine/emodels/estaticmodel.h"
#include "eengine/emodels/estaticmodeltemplate.h"
#include "emeshbuilder.h"
#include "fuzzseeds.h"

FUZZ_SEEDS(eengine_staticmodels) {
    std::vector<mBox> batches;
    // Box i covers x from i to i + 1, so the seven boxes stand side by side from x 0 to 7.
    for (int i = 0; i < 7; ++i)
        batches.push_back(mBox(mVector3(float(i), 0, 0), mVector3(float(i) + 1, 1, 1)));
    // The first level gets all seven boxes and the second only the first box, so the record holds
    // levels with different batch counts.
    eStaticMesh* mesh = eMeshBuilder::BuildStatic(&SeedPool(), {batches, {batches[0]}});
    eStaticModelTemplate* modelTemplate = eMeshBuilder::BuildStaticModel(&SeedPool(), mesh, nullptr, nullptr);
    modelTemplate->m_fNearDistance = 2.0f;
    // The list is sized before the two indexed writes, which need both elements to be there.
    modelTemplate->m_lodDistances.SetSize(2, 0.0f);
    modelTemplate->m_lodDistances[0] = 100.0f;
    modelTemplate->m_lodDistances[1] = 300.0f;
    seeds.Add("model_template", Join({0}, ObjectBody(*modelTemplate)));
    eStaticModel* model = SeedMake<eStaticModel>();
    model->SetLightId(4);
    seeds.Add("model", Join({1}, ObjectBody(*model)));

    // The height falls as y grows and rises with x: at x 1.5 and y 3 it is 0.3 - 0.3, which is 0.
    eHeightmapTemplate* heightmapTemplate = eMeshBuilder::BuildHeightmap(
        &SeedPool(), 2, 1.5f, [](float x, float y) { return 0.2f * x - 0.1f * y; });
    heightmapTemplate->SetDataFileName("hills");
    seeds.Add("heightmap_template", Join({2}, ObjectBody(*heightmapTemplate)));
    eHeightmap* heightmap = SeedMake<eHeightmap>();
    seeds.Add("heightmap", Join({3}, ObjectBody(*heightmap)));
    // The shape is read through the template, so this has to come before the template is deleted.
    seeds.Add("heightmap_shape", Join({4}, ObjectBody(*heightmapTemplate->m_pShape)));

    eDynamicFluidTemplate* fluidTemplate = SeedMake<eDynamicFluidTemplate>();
    fluidTemplate->m_fHeight = 5.0f;
    seeds.Add("fluid_template", Join({5}, ObjectBody(*fluidTemplate)));
    eDynamicFluid* fluid = SeedMake<eDynamicFluid>();
    seeds.Add("fluid", Join({6}, ObjectBody(*fluid)));
    // Objects go in the reverse of the order they were made, so the model template is gone before
    // the mesh it was built on.
    delete fluid;
    delete fluidTemplate;
    delete heightmap;
    delete heightmapTemplate;
    delete model;
    delete modelTemplate;
    delete mesh;
}
