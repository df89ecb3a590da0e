#pragma once
// LayerGrid: what a time-array series needs of the grid of the model it serves — whether the
// grid's arrays are read layer by layer, the cells of one layer, the shape a layer is read in
// and a cell's area. The grid base implements it, so the series depend on no more of the grid
// than this and the grid can in turn read boundary lists that name time series.
namespace qv {

class LayerGrid {
 public:
  virtual ~LayerGrid() = default;
  virtual bool supports_layers() = 0;
  virtual int get_ncpl() = 0;
  virtual double get_area(int node) = 0;
  // NDIM, the integers of a cell id, and the shape cell ids are read in (i = 1 .. NDIM).
  virtual int layer_grid_ndim() const = 0;
  virtual int layer_grid_shape(int i) const = 0;

 protected:
  LayerGrid() = default;
  LayerGrid(const LayerGrid&) = default;
  LayerGrid& operator=(const LayerGrid&) = default;
};

}  // namespace qv
