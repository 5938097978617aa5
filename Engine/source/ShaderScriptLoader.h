#pragma once

#include "Engine/source/ShaderParser.h"

class LayerMng;
class ShaderMng;
struct Layer;
struct Shader;

// Fills materials from one material script: the keywords the engine draws with set fields of
// the Shader record and of its Layer stages; the others are skipped as the parser skips them.
// Stages and images go through the layer manager (and its texture manager), sky-box sides
// through the shader manager; the loader owns neither, nor the records it fills.
//
// A material holds at most eight stages and a stage at most eight images: what a script has
// beyond that is skipped with a warning and references nothing. An image or a sky box for
// which the managers' tables have no room left gets their default, as any other request does.
class ShaderScriptLoader : public ShaderParser {
 public:
  ShaderScriptLoader(const char* fileName, LayerMng* layers, ShaderMng* shaders);

  // Parses the body after the name just handed out into the record, which starts with no
  // stages. The record keeps what the body set, also when the body is malformed.
  void Load(Shader* record);

 protected:
  void BeginStage() override;
  void EndStage() override;

  void SkyParms() override;
  void Cull() override;
  void DeformVertexes() override;
  void FogParms() override;
  void NoPicMip() override;
  void NoMipMaps() override;
  void PolygonOffset() override;
  void Portal() override;
  void Sort() override;
  void SurfaceParm() override;

  void Map() override;
  void ClampMap() override;
  void AnimMap() override;
  void BlendFunc() override;
  void RgbGen() override;
  void TcGen() override;
  void TcMod() override;
  void DepthFunc() override;
  void DepthWrite() override;
  void Detail() override;
  void AlphaFunc() override;
  void DepthMask() override;
  void ClampAnimMap() override;

 private:
  void LoadSkyBox(int* handles);
  void ReleaseImages();
  void LoadImage(const char* name);
  void LoadAnimation(bool clamp);
  void ReadDeformParams(int first, int count);
  bool IsFirstStage() const;

  LayerMng* layers;
  ShaderMng* shaders;
  Shader* shader;  // the record being filled
  Layer* layer;    // the current stage; null outside a stage and in a skipped one
};
