/*
 * Turns the diary definitions of the loaded game settings into diary objects, each tied to a book
 * found under gDiaryRoot, and keeps them in one list that the free functions here share.
 * gDiaryRoot has to be set before CreateDiaries, and DestroyDiaries ends the cycle. Name lookups
 * go through FindDiary, so an unknown name gives a plain false or default. Saving and loading use
 * the diary's name as the section key.
 */
#include "panels/diary_registry.h"

#include <memory>
#include <vector>

#include "app/application.h"
#include "app/profiles.h"
#include "app/property_bag.h"
#include "game/game_controller.h"
#include "platform/framework/debug.h"
#include "panels/diary.h"
#include "scene/object.h"
#include "xml/xml_helpers.h"

cObject* gDiaryRoot = nullptr;

namespace {

// The list lives inside the function, so it is built at the first call and does not depend on the
// start-up order of other globals.
std::vector<std::unique_ptr<cDiary>>& Diaries() {
  static std::vector<std::unique_ptr<cDiary>> diaries;
  return diaries;
}

std::unique_ptr<cDiary> MakeDiary(const std::string& type) {
  if (type == "bestiary") return std::make_unique<cBestiary>();
  if (type == "multiple_narratives_diary") return std::make_unique<cDiaryMultipleNarratives>();
  return std::make_unique<cDiary>();
}

}  // namespace

// Appends without clearing: a second call without DestroyDiaries in between would give each book a
// second diary, which FindDiary would never reach.
void CreateDiaries() {
  cGameController* c = gApplication->gameController;
  if (!c || !c->gameSettings.loaded || !gDiaryRoot) return;
  XmlForEachChild(XmlFindPath(c->gameSettings, "root/diaries"), "diary", [](TiXmlNode* e) {
    std::string name, type = "diary";
    XmlGetString(e, "object_name", name);
    XmlGetString(e, "type", type);
    cObject* book = name.empty() ? nullptr : gDiaryRoot->FindChild(name, true);
    if (!book) {
      pfWriteDbg("diaries: the book '%s' is not under diary_root, no diary made\n", name.c_str());
      return true;
    }
    std::unique_ptr<cDiary> diary = MakeDiary(type);
    diary->Init(book);
    Diaries().push_back(std::move(diary));
    return true;
  });
}

void DestroyDiaries() {
  Diaries().clear();
  gDiaryRoot = nullptr;
}

cDiary* FindDiary(const std::string& name) {
  for (const auto& diary : Diaries())
    if (diary->GetName() == name) return diary.get();
  return nullptr;
}

bool UnlockPageOfDiary(const std::string& diary, const std::string& page) {
  cDiary* d = FindDiary(diary);
  return d && d->UnlockPage(page);
}

bool UnlockNarrativeOfDiary(const std::string& diary, const std::string& narrative) {
  // The cast of a null pointer is null, so an unknown name and a diary of another kind both end in
  // false.
  auto* d = dynamic_cast<cDiaryMultipleNarratives*>(FindDiary(diary));
  return d && d->UnlockNarrative(narrative);
}

std::string GetDiaryNotifierName(const std::string& diary) {
  cDiary* d = FindDiary(diary);
  return d ? d->GetNotifierName() : std::string("diary_notifier");
}

bool IsAnyDiaryOpen() {
  if (!gDiaryRoot || !gDiaryRoot->IsVisible()) return false;
  // The root's own flag is not enough, as a hidden ancestor hides the books too. A root without a
  // parent passes.
  if (gDiaryRoot->GetParent() && !gDiaryRoot->GetParent()->IsShownInHierarchy()) return false;
  for (const auto& diary : Diaries())
    if (diary->object && diary->object->IsVisible()) return true;
  return false;
}

void HideDiaryRoot(float fadeTime) {
  // The books keep their own visible flags, which is why IsAnyDiaryOpen asks the root before the
  // books.
  if (gDiaryRoot) gDiaryRoot->SetVisible(false, fadeTime, false);
}

void SaveDiaries(cProfiles& profiles) {
  for (const auto& diary : Diaries()) {
    // A fresh bag per diary keeps one diary's keys out of the next one's section.
    cPropertyBag bag;
    diary->SaveState(bag);
    profiles.SavePropertyBag(diary->GetName(), &bag);
  }
}

void LoadDiaries(cProfiles& profiles) {
  for (const auto& diary : Diaries()) {
    // A diary that finds its section wrong restores nothing of it: the backup's copy is tried.
    profiles.LoadSection(diary->GetName(), "journal",
                         [&diary](cPropertyBag& bag) { diary->LoadState(bag); });
  }
}

void ResetDiaries() {
  for (const auto& diary : Diaries()) diary->Reset();
}
