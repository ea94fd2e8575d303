#pragma once
// The pictures an object file names in its image graphics, read from the file without
// building its tree: a guess that lets the pictures of a screen or location decode ahead of
// the frame that shows it. The templates its objects name are followed (their pictures in the
// template's folder, as the loader reads them); animation files and atlas pieces are not: what
// the guess misses is opened when the tree loads, as always.
//
// Reads only the file and its arguments, so it may run on a decode worker.
#include <string>
#include <vector>

class TiXmlElement;

// A file name as the loader resolves it: inside folder (not empty) a name without '/' or '\\'
// is lower-cased and put in the folder; otherwise the name as it stands (lower-cased inside a
// folder).
std::string ResolveContentName(const std::string& folder, const std::string& name);
// The folder of a content file's path, its last '/' or '\\' kept ("" for a bare name): where
// the loader resolves the file's own names (cLocationInfo::folder, a template's folder).
std::string ContentFolderOf(const std::string& path);
// Picture names as the loader resolves them: inside folder (not empty) a name without '/'
// or '\' is lower-cased and put in the folder; "@" takes the nearest object's user_data.
std::vector<std::string> ObjectFilePictures(const std::string& source, const std::string& folder);
// The same for one object element already read (a template in a settings document): its
// graphics' pictures and those of the objects and templates it holds.
std::vector<std::string> ObjectElementPictures(const TiXmlElement& object,
                                         const std::string& folder);
// The picture of graphics 0 of the object named `object` in the file (the first object of that
// name below its root object, depth first, as cObject::FindChild finds it), named as above; ""
// when there is no such object, or its first graphic shows no picture of a file. For a state
// that works on one object's picture, to know it before the tree is built.
std::string ObjectFileFirstPicture(const std::string& source, const std::string& folder,
                                   const std::string& object);
