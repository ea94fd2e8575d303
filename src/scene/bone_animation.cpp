#include "scene/bone_animation.h"

#include <algorithm>
#include <cmath>

#include "platform/framework/debug.h"
#include "platform/framework/file.h"
#include "scene/graphics.h"
#include "scene/scene_services.h"
#include "scene/transformation_controller.h"
#include "xml/xml_helpers.h"

using RO50::TMat3;

cBoneAnimation::cBoneAnimation(const std::string& file) { Load(file); }

cBoneAnimation::~cBoneAnimation() {
  Bind(nullptr);
  m_bones.clear();  // each bone's transformation releases its controller
}

bool cBoneAnimation::Load(const std::string& file) {
  stXmlDocument doc;
  XmlLoadDocument(doc, file);
  RO50::TiXmlNode* first = doc.loaded ? XmlFindPath(doc, "root/objects/object") : nullptr;
  const int count = first ? XmlCountChildren(&doc, XmlFindPath(doc, "root/objects"), "object") : 0;
  if (count == 0) {
    pfWriteDbg("Bone animation '%s': no root/objects/object, nothing to animate\n", file.c_str());
    XmlReleaseDocument(doc);
    return false;
  }
  // Bound graphics point into the old bones: let go of them while the bones change.
  cObject* bound = m_object;
  Bind(nullptr);

  m_source = file;
  m_bones.clear();
  m_bones.reserve(size_t(count));
  m_time = 0;
  m_speed = 1;
  m_duration = 0;
  m_loop = false;
  XmlForEachChild(XmlFindPath(doc, "root/objects"), "object", [this](RO50::TiXmlNode* element) {
    auto bone = std::make_unique<stBone>();
    XmlGetString(element, "id", bone->id);
    XmlGetString(element, "Parent", bone->parentName);
    cTransformationController* c = cTransformationController::Create();
    c->ParseFrom(element);
    bone->transform.AttachController(c, false);
    m_duration = std::max(m_duration, c->GetDuration());
    m_bones.push_back(std::move(bone));
    return true;
  });
  XmlReleaseDocument(doc);

  for (auto& bone : m_bones)
    if (!bone->parentName.empty()) bone->parent = FindBone(bone->parentName);
  BreakParentCycles();

  if (bound) Bind(bound);
  return true;
}

void cBoneAnimation::BreakParentCycles() {
  // A chain that does not come back to the bone within as many steps as there are bones
  // never does; a bone that is its own ancestor is cut loose and the rest of its cycle hangs
  // from it.
  const size_t n = m_bones.size();
  for (auto& bone : m_bones) {
    const stBone* p = bone->parent;
    for (size_t steps = 0; p && steps < n; ++steps, p = p->parent) {
      if (p != bone.get()) continue;
      pfWriteDbg("Bone animation '%s': bone '%s' is its own ancestor through Parent '%s'; "
                 "it becomes a root\n",
                 m_source.c_str(), bone->id.c_str(), bone->parentName.c_str());
      bone->parent = nullptr;
      break;
    }
  }
}

stBone* cBoneAnimation::FindBone(const std::string& name) {
  for (auto& bone : m_bones)
    if (bone->id == name) return bone.get();
  return nullptr;
}

const TMat3& cBoneAnimation::GetBoneWorldMatrix(stBone& bone) {
  // Parents form no cycle (broken at load), so this ends at a root.
  const TMat3& local = bone.transform.GetMatrix();
  bone.worldMatrix = bone.parent ? local * GetBoneWorldMatrix(*bone.parent) : local;
  return bone.worldMatrix;
}

// ---- binding ----

void cBoneAnimation::Bind(cObject* object) {
  if (m_object) {
    for (auto& bone : m_bones) {
      if (cGraphics* g = m_object->FindGraphics(bone->id)) {
        g->SetExternalMatrix(nullptr);
        g->SetExternalOpacity(nullptr);
        g->InvalidateCachedMatrices();
      }
    }
  }
  m_object = object;
  if (!object) return;
  if (object->GetGraphicsCount() == 0) {
    CreateGraphicsFromImages();
    return;
  }
  for (auto& bone : m_bones)
    if (cGraphics* g = object->FindGraphics(bone->id)) BindGraphics(g, *bone);
}

void cBoneAnimation::BindGraphics(cGraphics* graphics, stBone& bone) {
  GetBoneWorldMatrix(bone);
  graphics->SetExternalMatrix(&bone.worldMatrix);
  graphics->SetExternalOpacity(&bone.worldOpacity);
  if (cTransformationController* c = bone.transform.GetController())
    graphics->SetBlendMode(c->GetBlendingMode());
  graphics->InvalidateCachedMatrices();
}

void cBoneAnimation::CreateGraphicsFromImages() {
  iSceneHost& host = SceneHost();
  std::string folder = host.ResolveLocationPath(m_source);
  const size_t cut = folder.find_last_of("/\\");
  folder = cut == std::string::npos ? std::string() : folder.substr(0, cut + 1);

  const std::string savedFolder = host.GetLocationFolder();
  host.SetLocationFolder(folder);
  for (auto& bone : m_bones) {
    const std::string name = folder + bone->id;
    if (!RO50::TFile::Exists(name + ".png") && !RO50::TFile::Exists(name + ".jpg") &&
        !RO50::TFile::Exists(name))
      continue;
    auto* g = new cGraphics();
    g->SetSource(name);
    g->SetName(bone->id);
    // A part of a figure never takes the pointer from the object.
    g->SetEnabled(false);
    m_object->AddGraphics(g, false);
    if (m_object->IsLoaded()) g->LoadResources();
    BindGraphics(g, *bone);
  }
  host.SetLocationFolder(savedFolder);
}

// ---- playing ----

void cBoneAnimation::Update(float dt) {
  if (m_paused || m_time >= m_duration) return;
  const float step = dt * m_speed;
  m_time += step;
  for (auto& bone : m_bones)
    if (cTransformationController* c = bone->transform.GetController()) c->Update(step);
  for (auto& bone : m_bones) {
    GetBoneWorldMatrix(*bone);
    bone->worldOpacity = bone->transform.GetOpacity();
  }
  if (m_time < m_duration) return;
  if (m_loop) {
    m_time = std::fmod(m_time, m_duration);
    return;
  }
  m_time = m_duration;
  // Last: a handler may start another animation on the object, which deletes this one.
  if (m_object) m_object->OnEvent(OnAnimationEnd, false);
}

void cBoneAnimation::SetLoop(bool loop) {
  m_loop = loop;
  for (auto& bone : m_bones)
    if (cTransformationController* c = bone->transform.GetController()) c->SetLoop(loop);
}

void cBoneAnimation::SetTime(float time) {
  // Never below 0: an animation without keys (duration 0) must stay still.
  m_time = time > 0 ? time : 0;
  for (auto& bone : m_bones) {
    if (cTransformationController* c = bone->transform.GetController()) {
      c->SetTime(time);
      // Show the pose of the new time now: an animation restored at its end is not updated
      // again and would otherwise keep the pose it had before.
      c->Update(0);
    }
  }
  for (auto& bone : m_bones) {
    GetBoneWorldMatrix(*bone);
    bone->worldOpacity = bone->transform.GetOpacity();
  }
}

void InstallBoneAnimations() {
  SetBoneAnimationFactory(
      [](const std::string& file) { return std::make_unique<cBoneAnimation>(file); });
}
