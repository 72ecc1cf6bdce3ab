#pragma once
// Requests of the level-editing front end, published on the global bus; some are also
// published by the engine itself.

#include "Architecture/ECS/ComponentTypes.h"
#include "Architecture/ECS/ECSTypes.h"
#include "Math/Vector2D.h"
#include "Serialization/AnimationFiles.h"
#include "Serialization/SpriteFiles.h"
#include "Serialization/TimelineFiles.h"

#include <rttr/variant.h>

#include <cstdint>
#include <string>
#include <vector>

namespace Editor_UI
{
    // Rebuild a world's hierarchy tree and/or move a name between an entity and its node.
    // Default-constructed it asks for a full rebuild.
    struct OnHeirachyRecreate
    {
        bool rebuild = true;
        bool nameFromEntity = false; // copy the entity's cEntityInfo name into its node
        bool nameToEntity = false;   // copy the node's name into the entity
        Entity entity = 0;           // 0 for none
    };

    // Hierarchy requests; the hierarchy system also makes tree-only moves of its own through them.
    // Move child to be the last child of parent (0: the top level). With treeOnly only the
    // tree changes; the saved links and the local transform values stay.
    struct OnModifyParentChildRelations
    {
        Entity parent = 0;
        Entity child = 0;
        bool treeOnly = false;
    };

    // Move entity to directly after sibling, below sibling's parent.
    struct OnModifySilbingRelations
    {
        Entity sibling = 0;
        Entity entity = 0;
        bool treeOnly = false;
    };

    // The editor selected an entity in its hierarchy view.
    struct OnSelectedEntityHeirachy
    {
        Entity entity = 0;
    };

    // --- Entity, component, prefab and tag requests (EntityRequests.h) ---
    struct OnEntityCreate
    {
        std::string name;
    };
    struct OnEntityDestroy
    {
        Entity entity = 0;
    };
    struct OnEntityClone
    {
        Entity entity = 0;
    };
    struct OnDestroyAllEntity
    {
    };
    struct OnComponentAdd
    {
        Entity entity = 0;
        COMPONENTID id = COMPONENT_NONE;
    };
    struct OnComponentRemove
    {
        Entity entity = 0;
        COMPONENTID id = COMPONENT_NONE;
    };
    // component holds a pointer to a component of the class registered under id.
    struct OnComponentCopy
    {
        Entity entity = 0;
        rttr::variant component;
        COMPONENTID id = COMPONENT_NONE;
    };
    struct OnPrefabCreate
    {
        Entity entity = 0;
    };
    // Instantiates the prefab; with place set it goes to (x, y) in world units.
    struct OnCreatePrefabEntity
    {
        float x = 0.0f;
        float y = 0.0f;
        std::string prefabName;
        bool place = false;
    };
    struct OnPrefabEdit
    {
        std::string prefabName;
    };
    // mode 1: save the prefab and update its instances in every world; other values reload it.
    struct OnPrefabSaveNUpdate
    {
        std::string prefabName;
        std::int32_t mode = 1;
    };
    struct OnStressTestCreate
    {
        Entity entity = 0;
        std::uint64_t count = 0;
    };
    struct OnCameraEntityCreate
    {
    };
    struct OnTilemapEntityCreate
    {
    };
    // Renames user tag slot (3 to 31) to tagName, or removes it.
    struct OnUpdateTags
    {
        std::string tagName;
        std::uint64_t slot = 0;
        bool remove = false;
    };

    // --- Transform requests (EntityRequests.h) ---
    struct OnQueryEntityPos
    {
        Entity entity = 0;
    };
    struct OnQueryEntityScale
    {
        Entity entity = 0;
    };
    struct OnQueryEntityRot
    {
        Entity entity = 0;
    };
    // mode 1: global position (x, y, z); 2: global rotation x (radians); other values: global scale.
    struct OnGizmoSetEntityTransformation
    {
        Entity entity = 0;
        std::int32_t mode = 1;
        float x = 0.0f;
        float y = 0.0f;
        float z = 0.0f;
    };
    // --- end of entity and transform requests ---

    // Input recording and playback.
    // Stops the running recording, or starts one into name + ".recording".
    struct OnToggleRecordingMode
    {
        std::string name;
    };

    // Stops the running playback, or starts playing fileName ("Run.recording").
    struct OnTogglePlaybackMode
    {
        std::string fileName;
    };

    // Lists the recording files into handle 16.
    struct OnRefreshPlaybackFiles
    {
    };

    // Writes {recorder active, player active} into handle 66.
    struct OnRequestRecordPlaybackStates
    {
    };

    // Scene requests (SceneRequests.h).
    // Publishes the registered scene paths in handle 24.
    struct OnRequestSceneList
    {
    };

    // Publishes the common-scene list in handle 25.
    struct OnRequestCommonSceneList
    {
    };

    // Saves the current world as a new scene file and changes to it; without keepEntities the
    // world is emptied first.
    struct OnNewSceneCreate
    {
        std::string sceneFileName; // "Room.scene"
        std::string worldName;
        bool keepEntities = false;
    };

    // Changes to a registered scene, or loads it as an overlay above the current world.
    struct OnOpenExistingScene
    {
        std::string sceneName; // "Room.scene"
        bool asOverlay = false;
    };

    struct OnSaveScene
    {
    };

    // Replaces the common-scene list (COMMON_SCENE_COUNT scene file names) and writes it.
    struct OnSaveCommonSceneList
    {
        std::vector<std::string> commonScenes;
    };

    // Play-mode states of OnEditorSceneStateChange.
    enum EditorSceneState : std::int32_t
    {
        SCENE_STATE_PLAY = 1,
        SCENE_STATE_PAUSE = 2,
        SCENE_STATE_RESUME = 3,
        SCENE_STATE_STOP = 4,
    };

    struct OnEditorSceneStateChange
    {
        std::int32_t state = 0; // an EditorSceneState
    };

    // Scene-view requests (SceneViewRequests.h): the editor camera, tiles, physics and lighting.
    struct OnResetCamera
    {
    };

    // Centres the editor camera on the entity.
    struct OnSetCameraPos
    {
        Entity entity = 0;
    };

    struct OnSetCameraZoom
    {
        float zoom = 1.0f;
    };

    // Paints a tile at (x, y) (world units) into the selected tilemap, making one when none is
    // selected. minUV and maxUV: the rectangle of the texture the tile shows (0 to 1).
    struct OnTileCreate
    {
        float x = 0.0f;
        float y = 0.0f;
        std::string textureName;
        MathLib::Vector2D minUV;
        MathLib::Vector2D maxUV;
    };

    // Erases the tile of the entity's tilemap at (x, y) (world units).
    struct OnDestroyTile
    {
        Entity entity = 0;
        float x = 0.0f;
        float y = 0.0f;
    };

    // The current world's physics settings, applied from its next step.
    struct OnUpdatePhysicsSystemSetting
    {
        bool collisionDetection = true;
        bool impulseResolution = true;
        bool positionalCorrection = true;
        bool useAABBTree = true;
        std::uint64_t iterations = 5; // impulse solver passes per step
    };

    struct OnUpdateLightingSettings
    {
        bool lightingFlag = false;
    };

    // Layer requests (LayerRequests.h): parallax factors of ranges of sprite layers.
    // Sets the factor of the range [firstLayer, lastLayer), adding the range when it is new.
    struct OnAddLayerInfo
    {
        std::int32_t firstLayer = 0;
        std::int32_t lastLayer = 0;
        float factor = 0.0f;
    };

    struct OnDeleteLayerInfo
    {
        std::int32_t firstLayer = 0;
        std::int32_t lastLayer = 0;
    };

    // Hands the render system's layer map to handle 67.
    struct OnLoadLayerInfo
    {
    };

    // Writes the layer map to "Layers/LayerData.layers".
    struct OnSaveLayerInfo
    {
    };

    // Asset requests (AssetRequests.h): name lists, single records and saves of clips, sprite
    // sheets and tilemaps.
    struct OnRequestAvailTextures
    {
    };
    struct OnRequestAvailSpriteMetaData
    {
    };
    struct OnRequestAvailAnimMetaData
    {
    };
    struct OnRequestScriptingCPP
    {
    };
    struct OnRequestAvailAnimGraph
    {
    };
    struct OnRequestAvailAnimGraphState
    {
    };
    struct OnAnyTextureReq
    {
        std::string name;
    };
    struct OnSpriteTextureReq
    {
        std::string name;
    };
    struct OnSpriteDataReq
    {
        std::string name;
    };
    struct ReqAnimationDetils
    {
        std::string name;
    };
    struct OnTileMapReq
    {
        std::string name;
    };
    // The lists belong to the front end and are copied.
    struct SaveAnimationDetils
    {
        const std::vector<float>* frameTimings = nullptr; // seconds
        const std::vector<int>* frameIndices = nullptr;
        bool looping = false;
        float totalTime = 0.0f; // seconds
        std::string name;       // ".anim" file name
    };
    // The frames come in handle 42: an 8-byte count, then per frame two Vector2D (min, max).
    struct OnSpriteDataRec
    {
        std::uint64_t unused = 0;
        std::string textureName;
        std::uint32_t textureId = 0;
        std::string fileName; // ".sprite" file name
    };
    // tilemap.name is the ".tilemap" file name.
    struct OnTileMapSave
    {
        TilemapData tilemap;
    };

    // Timeline editing requests (TimelineRequests.h).
    // target holds a pointer to the value to drive (int*, float*, bool*, std::string* or void*);
    // for int, float and bool timelines it must be the address the entity's component gives for
    // the names.
    struct OnAddNewTimelineData
    {
        std::int32_t type = 0; // a timeline type: 1 int, 3 float, 4 bool, 6 text, 7 and 8 sprite
        rttr::variant target;
        COMPONENTID source = COMPONENT_NONE;
        std::string variableName;
        Entity entity = 0;
        std::string topLevelVariableName;
        std::string fileName;
        std::string timelineName;
    };
    // Keys and settings of one of the entity's timelines; record receives the stored
    // record's previous content.
    struct OnReceiveTimelineData
    {
        Entity entity = 0;
        TimelineData record;
        std::string fileName;
    };
    struct OnDeleteTimelineData
    {
        Entity entity = 0;
        std::string fileName;
    };
    struct OnRequestTimelineData
    {
        std::string fileName;
    };
    struct OnRequestTimelineComponentData
    {
        Entity entity = 0;
    };
    struct OnFetchNextTimelineName
    {
    };
    struct OnRequestTimelineList
    {
    };

    // Animation-graph editing requests (AniGraphRequests.h). graph holds the AnimationGraph*
    // being edited, as handle 55 gives it; node ids and edge indices are the graph's own.
    struct OnCreateAniGraph
    {
    };
    struct OnAppendExistingAniGraph
    {
        std::string name;
    };
    struct OnDeleteExistingAniGraph
    {
        std::string name;
    };
    struct OnResetAniGraph
    {
        rttr::variant graph;
    };
    struct OnSaveAniGraph
    {
        std::string name; // ".animgraph" file name; the extension is added when missing
        rttr::variant graph;
        std::uint32_t startingIndex = 1;
    };
    struct OnCreateNode
    {
        rttr::variant graph;
        std::string stateName;
        MathLib::Vector2D position;
    };
    struct OnDeleteNode
    {
        rttr::variant graph;
        std::uint32_t node = 0;
        std::string stateName;
    };
    // The fields of the three requests about the edge from -> to.
    struct GraphEdgeRequest
    {
        rttr::variant graph;
        std::uint32_t from = 0;
        std::uint32_t to = 0;
    };
    struct OnConnectNodes : GraphEdgeRequest
    {
    };
    struct OnGetEdgeID : GraphEdgeRequest
    {
    };
    struct OnRemoveEdgeCriteria : GraphEdgeRequest
    {
    };
    struct GraphNodeRequest
    {
        rttr::variant graph;
        std::uint32_t node = 0;
    };
    struct OnGetNodeData : GraphNodeRequest
    {
    };
    struct OnGetAniStateData
    {
        rttr::variant graph;
        std::string stateName;
    };
    struct OnAddAniCondType
    {
        rttr::variant graph;
        std::int32_t type = 0; // a MechanimParameterType
        std::string name;
    };
    struct OnRemoveCondition
    {
        rttr::variant graph;
        std::string name;
    };
    // Condition {comparator, value} of the named parameter on edge edge.
    struct EdgeCriteriaRequest
    {
        rttr::variant graph;
        std::uint32_t edge = 0;
        std::int32_t comparator = 0;
        MechanimParameter value;
        std::string name;
    };
    struct OnAddEdgeCriteria : EdgeCriteriaRequest
    {
    };
    struct OnAppendEdgeCriteria : EdgeCriteriaRequest
    {
    };
    struct OnAddAnyStateEdge : GraphNodeRequest
    {
    };
    struct OnRemoveAnyStateEdge : GraphNodeRequest
    {
    };
    struct OnUpdateAnyStateEdge
    {
        rttr::variant graph;
        std::uint32_t oldNode = 0;
        std::uint32_t newNode = 0;
    };
    struct OnClearStatePositions
    {
        rttr::variant graph;
    };
    // One state of the graph, saved as "Mechanim/States/<stateName>.animstate"; the four timing
    // lists (seconds) have one entry per edge index.
    struct OnSaveAniStates
    {
        std::string textureName;
        std::string clipName;
        std::string audioClipName;
        std::string stateName;
        bool loop = false;
        MathLib::Vector2D position;
        rttr::variant graph;
        std::vector<float> entryWaits;
        std::vector<float> exitTimes;
        std::vector<float> delays;
        std::vector<float> clipStarts;
        bool finishPlaying = false;
        std::vector<std::string> timelines;
    };
}
