/* 
   POV-Ray Scene Description File writen by 
   Zintary 
*/ 
#include "colors.inc" 
#include "textures.inc" 
#include "metals.inc" 
#declare Plastic       = finish { phong 0.4 phong_size 40  } 

#declare Texture_1   = texture {
              pigment {color Blue} 
              finish { Plastic }  } 

#declare Texture_2   = texture {
              pigment {color Green} 
              finish { Plastic }  } 

#declare  Texture_Nb   = texture { 
                    pigment { color MediumBlue } 
                    finish { Plastic }  } 

#declare  Texture_N   = texture { 
                    pigment { color MediumBlue transmit 0.5 } 
                    finish { Plastic }  } 

#declare  Radius_N   = 1.82; 

#declare  Texture_Cb   = texture { 
                    pigment { color Cyan } 
                    finish { Plastic }  } 

#declare  Texture_C   = texture { 
                    pigment { color Cyan transmit 0.5 } 
                    finish { Plastic }  } 

#declare  Radius_C   = 1.94; 

#declare  Texture_Ob   = texture { 
                    pigment { color Violet } 
                    finish { Plastic }  } 

#declare  Texture_O   = texture { 
                    pigment { color Violet transmit 0.5 } 
                    finish { Plastic }  } 

#declare  Radius_O   = 1.74; 

#declare  Texture_Hb   = texture { 
                    pigment { color Blue } 
                    finish { Plastic }  } 

#declare  Texture_H   = texture { 
                    pigment { color Blue transmit 0.5 } 
                    finish { Plastic }  } 

#declare  Radius_H   = 1.5; 


#declare  Bond_Radius   = 0.08;
#declare  Radius_Scale   = 0.2;
#declare  Bond_Truncate    =  0 ;
#declare  View_Distance   = 30;

global_settings  { assumed_gamma 2.2  ambient_light rgb < 1, 1, 1 > } 
camera { 
         location < 0.0, 0.0, View_Distance > 
         angle  20.0 
         up       <  0.00, 1.0, 0.0 > 
         right    < -1.33, 0.0, 0.0 > 
         look_at  <  0.00, 0.0, 0.0 > 
        } 
background { color Black }
light_source { < 0.0, 0.0, 100.0 > 
      color red 1.0 green 1.0 blue 1.0 } 
light_source { < 100.0, 100.0,  0.0 > 
      color red 1.5 green 1.5 blue 1.5 } 

plane { 
       y, -1.4691
       pigment { White }
       normal { average normal_map { [gradient x] } } 
 } 

union { 

           sphere { <0.0, 0.0, 0.0 >, Radius_N *Radius_Scale 
           texture { Texture_2 } 
           scale  < .7782, .7782, .7782 > 
           translate < -0.6869, -0.046, 0.0775 > } 
           sphere { <0.0, 0.0, 0.0 >, Radius_C *Radius_Scale 
           texture { Texture_2 } 
           scale  < .7782, .7782, .7782 > 
           translate < 0.659, 0.0604, -0.0759 > } 
           sphere { <0.0, 0.0, 0.0 >, Radius_O *Radius_Scale 
           texture { Texture_2 } 
           scale  < .7782, .7782, .7782 > 
           translate < 1.4122, -0.9003, -0.065 > } 
           sphere { <0.0, 0.0, 0.0 >, Radius_H *Radius_Scale 
           texture { Texture_2 } 
           scale  < .7782, .7782, .7782 > 
           translate < -1.0801, -0.9691, 0.2068 > } 
           sphere { <0.0, 0.0, 0.0 >, Radius_H *Radius_Scale 
           texture { Texture_2 } 
           scale  < .7782, .7782, .7782 > 
           translate < -1.3019, 0.7548, 0.067 > } 
           sphere { <0.0, 0.0, 0.0 >, Radius_H *Radius_Scale 
           texture { Texture_2 } 
           scale  < .7782, .7782, .7782 > 
           translate < 0.9976, 1.1003, -0.2104 > } 
   cylinder { < -0.6869, -0.046, 0.0775 > 
              < 0.659, 0.0604, -0.0759 > Bond_Radius 
              texture { Texture_2 }  } 

   cylinder { < -0.6869, -0.046, 0.0775 > 
              < -1.0801, -0.9691, 0.2068 > Bond_Radius 
              texture { Texture_2 }  } 

   cylinder { < -0.6869, -0.046, 0.0775 > 
              < -1.3019, 0.7548, 0.067 > Bond_Radius 
              texture { Texture_2 }  } 

   cylinder { < 0.659, 0.0604, -0.0759 > 
              < 1.4122, -0.9003, -0.065 > Bond_Radius 
              texture { Texture_2 }  } 

   cylinder { < 0.659, 0.0604, -0.0759 > 
              < 0.9976, 1.1003, -0.2104 > Bond_Radius 
              texture { Texture_2 }  } 

  rotate    <     0.0000,    0.0000,   0.0000 > 
  rotate    <     0.0000,    0.0000,   0.0000 > 
  rotate    <     0.0000,    0.0000,   0.0000 > 
  translate <    -1.62846,    0.0000,   0.0000 > 
 }
union { 

           sphere { <0.0, 0.0, 0.0 >, Radius_N *Radius_Scale 
           texture { Texture_2 } 
           scale  < .7782, .7782, .7782 > 
           translate < -0.6869, -0.046, 0.0775 > } 
           sphere { <0.0, 0.0, 0.0 >, Radius_C *Radius_Scale 
           texture { Texture_2 } 
           scale  < .7782, .7782, .7782 > 
           translate < 0.659, 0.0604, -0.0759 > } 
           sphere { <0.0, 0.0, 0.0 >, Radius_O *Radius_Scale 
           texture { Texture_2 } 
           scale  < .7782, .7782, .7782 > 
           translate < 1.4122, -0.9003, -0.065 > } 
           sphere { <0.0, 0.0, 0.0 >, Radius_H *Radius_Scale 
           texture { Texture_2 } 
           scale  < .7782, .7782, .7782 > 
           translate < -1.0801, -0.9691, 0.2068 > } 
           sphere { <0.0, 0.0, 0.0 >, Radius_H *Radius_Scale 
           texture { Texture_2 } 
           scale  < .7782, .7782, .7782 > 
           translate < -1.3019, 0.7548, 0.067 > } 
           sphere { <0.0, 0.0, 0.0 >, Radius_H *Radius_Scale 
           texture { Texture_2 } 
           scale  < .7782, .7782, .7782 > 
           translate < 0.9976, 1.1003, -0.2104 > } 
   cylinder { < -0.6869, -0.046, 0.0775 > 
              < 0.659, 0.0604, -0.0759 > Bond_Radius 
              texture { Texture_2 }  } 

   cylinder { < -0.6869, -0.046, 0.0775 > 
              < -1.0801, -0.9691, 0.2068 > Bond_Radius 
              texture { Texture_2 }  } 

   cylinder { < -0.6869, -0.046, 0.0775 > 
              < -1.3019, 0.7548, 0.067 > Bond_Radius 
              texture { Texture_2 }  } 

   cylinder { < 0.659, 0.0604, -0.0759 > 
              < 1.4122, -0.9003, -0.065 > Bond_Radius 
              texture { Texture_2 }  } 

   cylinder { < 0.659, 0.0604, -0.0759 > 
              < 0.9976, 1.1003, -0.2104 > Bond_Radius 
              texture { Texture_2 }  } 

  rotate    <     0.0000,    0.0000,   0.0000 > 
  rotate    <     0.0000,    0.0000,   0.0000 > 
  rotate    <     0.0000,    0.0000,   0.0000 > 
  translate <    1.62846,    0.0000,   0.0000 > 
 }
