#pragma once

#include "Engine/include/Tex.h"

struct Layer;
struct Shader;

// The stages of the materials, over the images of the texture manager it is built on. The
// base of ShaderMng.
class LayerMng : public TexMng {
 public:
  // A new stage with the record's defaults; running out of memory ends the program.
  Layer* NewLayer();
  // Frees the stage's texture-coordinate modifiers, releases its images and frees it.
  void DeleteLayer(Layer* layer);

  // Appends a new stage to the material; null, with nothing taken, when the material already
  // has its eight stages.
  Layer* AddStage(Shader* shader);
  // Appends the named image to the stage's images (the default image when the texture manager
  // has no slot left); false, with no image referenced, when the stage already has its eight
  // images or the name is empty.
  bool AddTexture(Layer* layer, const char* name, int flags);
  // Appends the default image, which holds no reference, to the stage's images.
  void AddDefaultTexture(Layer* layer);
};
