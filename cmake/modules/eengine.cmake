# Engine: one static library per subsystem, in dependency order; each sees only its own headers and
# those of the libraries it links (kg_add_engine_library, cmake/KelgrinBuild.cmake). The engine's
# folders stay flat (common/inc|src/eengine, pc/inc|src/eengine, dtw/src/eengine): a library is the
# list of its files below, by name without folder. A bare name stands for every file of that name
# (a class's header and source), a name with its extension for that file alone. Tests are the
# library's files in tests/eengine (TESTS; KITS are helpers that its tests and those above share),
# built into kg_tests_<library>.
#
# A new file goes into the list of its class's library, one line, by what the class is (not by the
# subsystem a neighbouring file belongs to). Configure fails naming any engine file or engine test that no list holds,
# or that two lists hold. A lower library reaches a higher one only through a hook that the higher
# one installs at start-up.

# ebase: the engine configuration, the viewport, the object serial, the platform block, the start-up
# list header and the video slots.
kg_add_engine_library(ebase DEPS mmath STARTUP BASE
  FILES
    ebasestartup
    eengineconfig
    eobjectserial
    eplatformblock
    estartup.h
    evideoslots
    eviewport
  KITS
    sanitizer_options
  TESTS
    eengineconfig_test)

# eworld, the world and scene (subsystem 5): world, rooms, portals, BSP trees, volumes, fluid
# volumes, room sets, geoms and templates, the draw bins' data, cameras, navigation, paths, points,
# static lights, the light grid and the movement helpers.
kg_add_engine_library(eworld DEPS ebase STARTUP WORLD
  FILES
    ebsptree
    ecamera
    ecamerabins
    ecameraeffectslot.h
    ecameraeffectslots
    edynamicgeom
    efluidvolume
    egeom
    egeomtemplate
    elightgrid
    emovement
    enavmesh
    enavmeshquery
    enavmeshroute
    enavposition
    epath
    epathcursor
    epoint
    eportal
    eroom
    eroomenvironment
    eroomgeomlink
    eroomlink
    eroomset
    eroomtree
    eroomvolumelink
    estaticlight
    estaticpointlight
    estaticskylight
    estaticspotlight
    estaticsunlight
    estaticsurfacelight
    evolume
    evolumequery
    eworld
    eworldstartup
  KITS
    geomtestkit
  TESTS
    ecamera_test
    edynamicgeom_test
    efluidvolume_test
    egeom_test
    elightgrid_test
    emovement_test
    enavmesh_test
    enavroute_test
    epath_test
    eroom_test
    eroomcull_test
    eroomset_test
    evolume_test
    eworld_test)

# ephysics: physics and collision (subsystem 7) and the surfaces, with the shape queries against
# the world's trees and portals.
kg_add_engine_library(ephysics DEPS eworld STARTUP PHYSICS
  FILES
    ebipedcontroller
    ebodyworldconstraint
    ebodyworldconstraintconfig
    eboxshape
    ebroadphase
    ecapsuleshape
    ecollision
    ecollisionaxis
    ecollisionbins
    ecollisionconstraint
    ecollisioncontact
    ecollisionepa
    ecollisionfeaturecontact
    ecollisionfeaturekey
    ecollisiongjk
    ecollisionhandler
    ecollisionignore
    ecollisioninfo
    ecollisionmask
    ecollisionpair
    ecollisionpairs
    ecollisionreport
    ecollisionresult
    ecollisionsupport
    ecompoundshape
    econtactcollector
    econtactsolver
    econvexhullshape
    ecylindershape
    edynamicaabbtree
    eembedmultispherecollisionhandler
    eembedspherecollisionhandler
    eembedvolumecollisionhandler
    eheightmapshape
    ekeyframedcontroller
    ekeyframedcontrollerconfig
    ekeyframedcontrollertemplate
    emassproperties
    emeshshape
    emultispherehandlervolume
    emultisphereshape
    ephysics
    ephysicsconstraintconfig
    ephysicscontroller
    ephysicscontrollerconfig
    ephysicscontrollertemplate
    ephysicsmotorconfig
    ephysicsnamedconfig
    ephysicsstartup
    erigidbodycontroller
    erigidbodycontrollerconfig
    erigidbodycontrollertemplate
    erigidbodystate
    eshape
    esimplemotor
    esimplemotorconfig
    esimulatedconstraint
    esimulatedcontroller
    esimulatedcontrollerconfig
    esimulatedcontrollertemplate
    esimulatedmotor
    esimulatedstate
    esolverrow
    esolvertable
    espherehandlervolume
    esphereshape
    esubmergedsurface
    esurface
    esurfacepairrecord
    esurfaceproperty
    esurfacepropertyref
    esurfacepropertytable
    esurfaceset
    esweptmultispherecollisionhandler
    esweptspherecollisionhandler
    esweptvolumecollisionhandler
    etrianglecontact
    etriangleshape
    eworldshapequery
  TESTS
    ebroadphase_test
    ebsptree_test
    ecollision_test
    ecollisionresult_test
    econtactcollector_test
    edynamicaabbtree_test
    eheightmapshape_test
    ekeyframedcontroller_test
    enarrowphase_test
    ephysicscontrollertemplate_test
    ephysicsscene_test
    ephysicsstep_test
    eportal_test
    eshape_test
    eshapekinds_test
    esimulatedconfig_test
    esimulatedcontroller_test
    esolvertable_test)

# einput: input (pads, keyboard, mouse) and local users, over the DirectInput stand-in.
kg_add_engine_library(einput DEPS ebase platform_dinput
  FILES
    einput
    einputbutton
    einputcursor
    einputjoystick
    einputjoystickmapping
    einputjoystickplatform
    einputjoystickstate
    einputkeyboard
    einputkeyboardplatform
    einputkeyboardstate
    einputmouse
    einputmouseplatform
    einputmousestate
    euser
  TESTS
    einput_test
    einputjoystick_test
    einputjoystickplatform_test
    einputkeyboardmouse_test)

# erender, rendering (subsystem 4): video, buffers, shaders, state blocks, textures, materials'
# base, render targets, filters and the draw bins' submission, over the Direct3D 9 and COM stand-ins.
kg_add_engine_library(erender DEPS eworld einput platform_d3d9 platform_com STARTUP RENDERING
  FILES
    eblurfilter
    eblurfilter_pc
    ebumpoffsetmap
    ebumpoffsetmap_pc
    ecamerabinsdraw
    ecameraeffect
    ecameraeffectgeom
    ecameraeffectlayer
    edynamicvertcache_pc
    eextrudedshadowvolumemodelmtl
    eextrudedshadowvolumemodelmtl_pc
    efilteredtexture
    eframebuffertexture
    eframebuffertexture_pc
    egeommtl
    egeomtrailmtl
    ematerial
    ematerial_pc
    ematerialxboxsettings
    emodelmtl
    emodelmtl_pc
    emodelshaders_pc
    eonepassmodelmtl
    eonepassmodelmtl_pc
    eparticlesystemmtl
    epassthroughshader_pc
    epixelshader_pc
    eprimbuilder_pc
    eprojectionstate
    ereflectiontexture
    ereflectiontexture_pc
    erenderstartup
    erendertarget
    erendertarget_pc
    erendertargetdata
    eshadertokens
    eshadowfillmodelmtl
    eshadowfillmodelmtl_pc
    eshadowvolumemodelmtl
    eshadowvolumemodelmtl_pc
    eshadowvolumetexture
    eshadowvolumetexture_pc
    esilhouettemodelmtl
    esilhouettemodelmtl_pc
    espritefilter
    espritefilter_pc
    espritemtl
    estateblock_pc
    etexcoordgen
    etexture
    etexturefilter
    etexturemap
    etexturemap_pc
    etexturemapdata
    etwopassmodelmtl
    etwopassmodelmtl_pc
    evertexbuffer_pc
    evertexshader_pc
    evideo
    evideo_pc
    evideoregisterseams_pc
    evideoscene_pc
    evideostate_pc
    evirtualtexture
    ewaterfilter
    ewaterfilter_pc
    eweathereffectmtl
  TESTS
    ecamerabins_test
    ecameraeffect_gl_test
    ecameraeffect_test
    ematerial_test
    emodelmtl_gl_test
    emodelmtl_test
    eprimbuilder_test
    eprojectionstate_test
    ereflectiontexture_gl_test
    erendertarget_gl_test
    erendertarget_test
    eshadertokens_test
    espritefilter_gl_test
    espritefilter_test
    estateblock_test
    etexcoordgen_test
    etexture_test
    evertexbuffer_test
    evideo_test
    ewaterfilter_gl_test
    ewaterfilter_test
    eworldcull_test
  KITS
    modelmtltestkit)

# eaudio: audio, sounds, sound data and its platform reader, wave files and the world's sound ring,
# over the sound and multimedia stand-ins.
kg_add_engine_library(eaudio DEPS eworld platform_dsound platform_mmio STARTUP AUDIO
  FILES
    eaudio
    eaudiochannel
    eaudiofader
    eaudiogroup
    eaudioplatform
    eaudioplayrequest
    eaudiostartup
    eaudiostreamer
    esound
    esounddata
    esounddatamap
    esounddataplatform
    esoundplatformdata
    ewavefile
    eworldsounds
  TESTS
    eaudio_test
    eaudiodemo_test
    eaudiostreamer_test
    esounddata_test
    esounddataplatform_test
    ewavefile_test)

# esave: save storage and the save-space check, over win32 alone.
kg_add_engine_library(esave DEPS ebase
  FILES
    ememcardloadrequest
    ememcardplatform
    ememcardsaverequest
    estorage
  TESTS
    ememcardplatform_test)

# emovie: movie playback, over the movie stand-in.
kg_add_engine_library(emovie DEPS erender eaudio esave platform_dshow
  FILES
    emovie
    emovieallocator
    emovieplatform
  TESTS
    emovie_test
    emovieplatform_test)

# emodels: models, animation and effects (subsystem 6: meshes, animation, models, effects), the
# drawing halves of models and effects, skins, and the world's hooks into them.
kg_add_engine_library(emodels DEPS erender ephysics STARTUP MODELS
  FILES
    eanimation
    eboxhelper
    ecapsulehelper
    ecylinderhelper
    edecal.h
    edecallist.h
    edecalsystem
    ecastrayquery.h
    ecastspherequery.h
    ecollisioniterator
    ecullboxquery.h
    ecullspherequery.h
    edynamicfluid
    edynamicfluidtemplate
    edynamiclight
    edynamiclight_pc
    edynamiclighttemplate
    edynamicmesh
    edynamicmodel
    edynamicmodel_pc
    edynamicmodelanimation
    edynamicmodelbodies
    edynamicmodelcull
    edynamicmodellookattemplate
    edynamicmodeltemplate
    efont
    efontdrawparams
    efontglyph
    egeomhelper
    egeomhelpermtl_pc
    egeomcurve
    egeomcurvetemplate
    egeomribbon
    egeomtrail
    egeomtrailtemplate
    egeomwake
    egeomwaketemplate
    eheightmap
    eheightmap_pc
    eheightmaptemplate
    eheightmaptile
    elensflare
    elensflaresprite
    emesh
    emesh_pc
    emeshshadowdata
    emodelcolorstream_pc
    emeshshapehelper
    emodelhooks
    emodelstartup
    eparticle.h
    eparticlesystem
    eparticlesystemstate.h
    eparticlesystemtemplate
    eprojector
    eprojector_pc
    eprojectortemplate
    eshadow
    eshadow_pc
    eshadowtemplate
    eraycast
    eraycastresult.h
    eskin
    esky
    eskygeomtemplate
    espherehelper
    esprite
    estaticmesh
    estaticmodel
    estaticmodel_pc
    estaticmodeltemplate
    estaticshapequery
    esunlensflare
    etrianglehelper
    eunitshapes
    eweathereffect
    eweathereffecttemplate
    eweathersystem
    eworldqueryhooks
  TESTS
    eanimation_test
    edecalsystem_test
    ebroadphasestatic_test
    ecollisionhandler_test
    ecollisioniterator_test
    edynamicfluid_test
    edynamicmodel_test
    edynamicmodelbodies_test
    edynamicmodelcull_test
    edynamicmodeldeterminism_test
    edynamicmodelshadow_test
    edynamicmodeltemplate_test
    efont_test
    efontwriter_test
    egeomhelper_test
    egeomcurve_test
    egeomribbon_test
    egeomtrail_gl_test
    egeomtrail_test
    egeomwake_test
    eheightmap_test
    elensflare_test
    emesh_test
    emeshdraw_gl_test
    emeshdraw_test
    eparticlesystem_gl_test
    eparticlesystem_test
    eredrawgeom_test
    esky_test
    eraycast_test
    erigidbodycontroller_test
    esprite_gl_test
    esprite_test
    estaticlight_test
    estaticmodel_test
    esurface_test
    eweathersystem_test
    eworldquery_property_test)

# The umbrella for the game core, the program and the tools: every engine library, and the engine's
# start-up list.
kg_add_engine_library(eengine DEPS ebase eworld ephysics einput erender eaudio esave emovie emodels
  FILES
    estartup.cpp)
kg_check_engine_files()
kg_write_engine_archives(${CMAKE_BINARY_DIR}/kg_engine_archives.cmake)
