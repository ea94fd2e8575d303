#pragma once
// cBoneAnimation: moves the graphics of one object as a hierarchy of bones. Each bone is a
// transformation driven by its own keyframe controller and placed relative to its parent bone;
// it drives the object's graphics that bears the bone's name. When the object has no graphics,
// they are made from the bone-named images beside the animation file. A non-looping animation
// that reaches its end fires OnAnimationEnd on the object, once.
//
// Ownership: the object owns its animation (cObject::StartBoneAnimation makes it through the
// factory InstallBoneAnimations puts in place); the animation borrows the object. Bound
// graphics point at a bone's world matrix and opacity; bones live at fixed addresses until
// the animation is unbound or destroyed, and unbinding clears those pointers.
//
// Animation file: root/objects/object per bone, `id` the bone's name, `Parent` its parent's
// name (which may come later in the file), the rest in the controller-file format.
#include <memory>
#include <string>
#include <vector>

#include "platform/framework/math.h"
#include "scene/object.h"
#include "scene/transformation.h"

struct stBone {
  std::string id;
  std::string parentName;
  cTransformation transform;  // with its own controller, parsed from the bone's element
  stBone* parent = nullptr;   // null for a root or when no bone has the parent name
  RO50::TMat3 worldMatrix;    // the bone's matrix composed with its ancestors'
  float worldOpacity = 1;     // the bone's own opacity (not multiplied by its ancestors')
};

class cBoneAnimation : public iBoneAnimation {
 public:
  // Loads the file; a file that does not load leaves an empty animation that never runs.
  explicit cBoneAnimation(const std::string& file);
  ~cBoneAnimation() override;
  cBoneAnimation(const cBoneAnimation&) = delete;
  cBoneAnimation& operator=(const cBoneAnimation&) = delete;

  // Replaces the bones by those of the file. False (and nothing changes) when the file does not
  // load or has no bone. A bone whose parents lead back to itself becomes a root.
  bool Load(const std::string& file);
  stBone* FindBone(const std::string& name);
  // Recomputes the bone's world matrix (its local matrix, then its ancestors'), stores it in
  // the bone and returns it.
  const RO50::TMat3& GetBoneWorldMatrix(stBone& bone);
  float GetDuration() const { return m_duration; }
  float GetSpeed() const { return m_speed; }
  bool IsPaused() const { return m_paused; }
  cObject* GetBoundObject() const { return m_object; }
  size_t GetBoneCount() const { return m_bones.size(); }
  stBone* GetBone(size_t i) const { return i < m_bones.size() ? m_bones[i].get() : nullptr; }

  // ---- iBoneAnimation ----
  const std::string& GetSource() const override { return m_source; }
  // Unbinds the graphics of the object bound before, then binds the object's graphics of the
  // bones' names (creating them from image files when it has no graphics). Null only unbinds.
  // The object's own pointer to its animation is the object's business.
  void Bind(cObject* object) override;
  // Advances by dt x speed unless paused or at the end.
  void Update(float dt) override;
  void SetLoop(bool loop) override;
  bool GetLoop() const override { return m_loop; }
  void SetSpeed(float speed) override { m_speed = speed; }
  void SetPaused(bool paused) override { m_paused = paused; }
  // Every bone's controller seeks t (wrapped into its own duration).
  void SetTime(float time) override;
  float GetTime() const override { return m_time; }

 private:
  void BindGraphics(cGraphics* graphics, stBone& bone);
  void CreateGraphicsFromImages();
  void BreakParentCycles();

  std::string m_source;
  float m_time = 0;
  float m_speed = 1;
  float m_duration = 0;
  bool m_loop = false;
  bool m_paused = false;
  cObject* m_object = nullptr;
  // Pointers, so that a bone stays where bound graphics point.
  std::vector<std::unique_ptr<stBone>> m_bones;
};

// Lets cObject::StartBoneAnimation make cBoneAnimation; the application calls it at start-up.
void InstallBoneAnimations();
