// Writes the seed corpus of the material script fuzzer: small scripts that use every keyword,
// braces in every place, and a few broken bodies.
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// Each element becomes one file. Neighbouring string pieces without a comma between them join into
// one script, so a comma added or lost changes the number of seeds. The first four are regular
// materials; the fifth packs two onto shared lines, puts words between a name and its brace, nests
// a third level of braces and places comments around a body. The last one ends with two blocks
// still open.
const char* const seeds[] = {
    "textures/base/wall\n{\n\tqer_editorimage textures/base/wall.tga\n\tsurfaceparm nolightmap\n\t{\n\t\tmap "
    "$lightmap\n\t\trgbGen identity\n\t}\n\t{\n\t\tmap textures/base/wall.tga\n\t\tblendFunc GL_DST_COLOR "
    "GL_ZERO\n\t}\n}\n",
    "textures/sky/space\n{\n\tskyParms env/space 512 -\n\tsurfaceparm sky\n\tnopicmip\n\tnomipmaps\n\tsort sky\n\t"
    "q3map_sun 1 1 1 100 45 45\n\t{\n\t\tmap textures/sky/clouds.tga\n\t\ttcMod scroll 0.05 0.1\n\t\ttcMod scale 3 "
    "2\n\t\tblendFunc add\n\t}\n}\n",
    "textures/liquid/water\n{\n\tcull disable\n\tdeformVertexes wave 64 sin 0 2 0 0.5\n\tfogParms ( 0.2 0.3 0.5 ) "
    "512\n\ttessSize 128\n\tsort underwater\n\t{\n\t\tanimMap 8 w/a.tga w/b.tga w/c.tga\n\t\tblendFunc blend\n\t\t"
    "rgbGen wave triangle 0.5 0.5 0 1\n\t\ttcMod stretch sawtooth 1 0.1 0 0.5\n\t\ttcMod turb 0 0.1 0 1\n\t\ttcMod "
    "transform 1 0 0 1 0.5 0.5\n\t\ttcMod rotate 30\n\t}\n}\n",
    "models/flag\n{\n\tdeformVertexes bulge 3 4 5\n\tdeformVertexes autosprite2\n\tpolygonOffset\n\tportal\n\t{\n\t\t"
    "clampMap models/flag.tga\n\t\talphaFunc GE128\n\t\tdepthWrite\n\t\tdepthFunc equal\n\t\ttcGen environment\n\t"
    "\tdetail\n\t}\n\t{\n\t\tclampAnimMap 2 a b c d e f g h i j\n\t\trgbGen vertex\n\t\talphaGen lightingSpecular\n"
    "\t}\n}\n",
    "a { cull none { map $lightmap } } b{light 1\nbacksided\nsky x\n{ alphaMap y\ndepthMask\n} }\n"
    "c\ncull\nd\n{\n{\nmap x\n{\n}\n} }\ne // comment\n{ /* block\n comment */ sort 12\n}\n",
    "textures/oquartz/+0sflob\n{\n\t{\n\t\tmap textures/oquartz/+0squarea.tga\n\t}\n}\n\"quoted name\"\n{\n\t"
    "skyParms - 0 env/near\n\tsort nearest\n}\nbroken\n{\n\t{\n\t\tmap x\n",
};

}  // namespace

// Files are numbered by position in the array, so inserting a seed in the middle renames those
// after it. Existing files of the same name are overwritten, but others in the directory stay,
// including those of seeds since removed.
int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const std::string dir = argv[1];
  std::filesystem::create_directories(dir);
  int index = 0;
  // Each seed is written as a C string and would end at an embedded null character.
  for (const char* seed : seeds) std::ofstream(dir + "/seed" + std::to_string(index++) + ".shader") << seed;
  return 0;
}
